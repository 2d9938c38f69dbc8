#include "vbscript/errors.h"

namespace vbs {

namespace {

struct Description {
    int number;
    std::string_view text;
};

// VBScript's own descriptions, word for word, so that script authors meet the messages
// they know. A few long ones are written as adjacent literals; the text is unchanged.
constexpr Description kDescriptions[] = {
    {3, "Return without GoSub"},
    {kInvalidCall, "Invalid procedure call or argument"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kArrayLocked, "This array is fixed or temporarily locked"},
    {kDivisionByZero, "Division by zero"},
    {kTypeMismatch, "Type mismatch"},
    {kOutOfStringSpace, "Out of string space"},
    {17, "Can't perform requested operation"},
    {kOutOfStack, "Out of stack space"},
    {kSubNotDefined, "Sub or Function not defined"},
    {48, "Error in loading DLL"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {kObjectNotSet, "Object variable not set"},
    {kForNotInitialized, "For loop not initialized"},
    {kInvalidUseOfNull, "Invalid use of Null"},
    {322, "Can't create necessary temporary file"},
    {kObjectRequired, "Object required"},
    {kCannotCreateObject, "ActiveX component can't create object"},
    {430, "Class doesn't support Automation"},
    {432, "File name or class name not found during Automation operation"},
    {kNoSuchMember, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {445, "Object doesn't support this action"},
    {446, "Object doesn't support named arguments"},
    {447, "Object doesn't support current locale setting"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {kWrongArguments, "Wrong number of arguments or invalid property assignment"},
    {451, "Object not a collection"},
    {453, "Specified DLL function not found"},
    {455, "Code resource lock error"},
    {457, "This key is already associated with an element of this collection"},
    {458, "Variable uses an Automation type not supported in VBScript"},
    {462, "The remote server machine does not exist or is unavailable"},
    {481, "Invalid picture"},
    {kVariableUndefined, "Variable is undefined"},
    {kIllegalAssignment, "Illegal assignment"},
    {502, "Object not safe for scripting"},
    {503, "Object not safe for initializing"},
    {504, "Object not safe for creating"},
    {505, "Invalid or unqualified reference"},
    {kClassNotDefined, "Class not defined"},
    {507, "An exception occurred"},
    {5016, "Regular Expression object expected"},
    {kRegExpSyntax, "Syntax error in regular expression"},
    {kRegExpQuantifier, "Unexpected quantifier"},
    {kRegExpBracket, "Expected ']' in regular expression"},
    {kRegExpParen, "Expected ')' in regular expression"},
    {kRegExpRange, "Invalid range in character set"},
    {1001, "Out of memory"},
    {kSyntaxError, "Syntax error"},
    {kExpectedColon, "Expected ':'"},
    {kExpectedLParen, "Expected '('"},
    {kExpectedRParen, "Expected ')'"},
    {1007, "Expected ']'"},
    {kExpectedIdentifier, "Expected identifier"},
    {kExpectedEquals, "Expected '='"},
    {kExpectedIf, "Expected 'If'"},
    {kExpectedTo, "Expected 'To'"},
    {kExpectedEnd, "Expected 'End'"},
    {kExpectedFunction, "Expected 'Function'"},
    {kExpectedSub, "Expected 'Sub'"},
    {kExpectedThen, "Expected 'Then'"},
    {kExpectedWend, "Expected 'Wend'"},
    {kExpectedLoop, "Expected 'Loop'"},
    {kExpectedNext, "Expected 'Next'"},
    {kExpectedCase, "Expected 'Case'"},
    {kExpectedSelect, "Expected 'Select'"},
    {kExpectedExpression, "Expected expression"},
    {kExpectedStatement, "Expected statement"},
    {kExpectedEndOfStatement, "Expected end of statement"},
    {kExpectedInteger, "Expected integer constant"},
    {kExpectedWhileUntil, "Expected 'While' or 'Until'"},
    {kExpectedWhileUntilEnd, "Expected 'While', 'Until' or end of statement"},
    {kExpectedWith, "Expected 'With'"},
    {kIdentifierTooLong, "Identifier too long"},
    {kInvalidNumber, "Invalid number"},
    {kInvalidCharacter, "Invalid character"},
    {kUnterminatedString, "Unterminated string constant"},
    {1034, "Unterminated comment"},
    {kInvalidMe, "Invalid use of 'Me' keyword"},
    {kLoopWithoutDo, "'loop' without 'do'"},
    {kInvalidExit, "Invalid 'exit' statement"},
    {kInvalidForVariable, "Invalid 'for' loop control variable"},
    {kNameRedefined, "Name redefined"},
    {kMustBeFirstStatement, "Must be first statement on the line"},
    {kCannotAssignToArgument, "Cannot assign to non-ByVal argument"},
    {kParenthesesOnSub, "Cannot use parentheses when calling a Sub"},
    {kExpectedLiteral, "Expected literal constant"},
    {kExpectedIn, "Expected 'In'"},
    {kExpectedClass, "Expected 'Class'"},
    {kMustBeInClass, "Must be defined inside a Class"},
    {kExpectedLetSetGet, "Expected Let or Set or Get in property declaration"},
    {kExpectedProperty, "Expected 'Property'"},
    {kInconsistentPropertyArgs,
     "Number of arguments must be consistent across properties speci"
     "fication"},
    {kMultipleDefault, "Cannot have multiple default property/method in a Class"},
    {kInitTerminateArgs, "Class initialize or terminate do not have arguments"},
    {kPropertyNeedsArgument, "Property set or let must have at least one argument"},
    {kUnexpectedNext, "Unexpected 'Next'"},
    {kDefaultOnlyOnMember, "'Default' can be specified only on 'Property' or 'Function' or 'Sub'"},
    {kDefaultMustBePublic,
     "'Default' speci"
     "fication must also specify 'Public'"},
    {kDefaultOnlyOnGet,
     "'Default' speci"
     "fication can only be on Property Get"},
};

}  // namespace

std::string_view ErrorDescription(int number) {
    for (const Description& d : kDescriptions) {
        if (d.number == number) return d.text;
    }
    return "Unknown runtime error";
}

void Throw(int number) { throw VbError(number); }

std::string TooManyArguments() {
    return "Syntax error: a call takes at most " + std::to_string(kMaxArguments) + " arguments";
}

std::string TooManyParameters() {
    return "Syntax error: a procedure takes at most " + std::to_string(kMaxArguments) +
           " parameters";
}

}  // namespace vbs
