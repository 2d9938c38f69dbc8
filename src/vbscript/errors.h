#pragma once
// The engine's one internal exception and VBScript's error numbers.
//
// Everything that goes wrong while compiling or running raises VbError. The VM catches
// it at the frame that has On Error Resume Next, or lets it unwind to the facade, which
// adds the line and turns it into the host's ScriptError.

#include <cstddef>
#include <string>
#include <string_view>

namespace vbs {

// Runtime errors.
enum ErrorNumber : int {
    kInvalidCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kArrayLocked = 10,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kOutOfStringSpace = 14,
    kOutOfStack = 28,
    kSubNotDefined = 35,
    kObjectNotSet = 91,
    kForNotInitialized = 92,
    kInvalidUseOfNull = 94,
    kObjectRequired = 424,
    kCannotCreateObject = 429,
    kNoSuchMember = 438,
    kWrongArguments = 450,
    kVariableUndefined = 500,
    kIllegalAssignment = 501,
    kClassNotDefined = 506,
    kRegExpSyntax = 5017,
    kRegExpQuantifier = 5018,
    kRegExpBracket = 5019,
    kRegExpParen = 5020,
    kRegExpRange = 5021,

    // Compile errors.
    kSyntaxError = 1002,
    kExpectedColon = 1003,
    kExpectedLParen = 1005,
    kExpectedRParen = 1006,
    kExpectedIdentifier = 1010,
    kExpectedEquals = 1011,
    kExpectedIf = 1012,
    kExpectedTo = 1013,
    kExpectedEnd = 1014,
    kExpectedFunction = 1015,
    kExpectedSub = 1016,
    kExpectedThen = 1017,
    kExpectedWend = 1018,
    kExpectedLoop = 1019,
    kExpectedNext = 1020,
    kExpectedCase = 1021,
    kExpectedSelect = 1022,
    kExpectedExpression = 1023,
    kExpectedStatement = 1024,
    kExpectedEndOfStatement = 1025,
    kExpectedInteger = 1026,
    kExpectedWhileUntil = 1027,
    kExpectedWhileUntilEnd = 1028,
    kExpectedWith = 1029,
    kIdentifierTooLong = 1030,
    kInvalidNumber = 1031,
    kInvalidCharacter = 1032,
    kUnterminatedString = 1033,
    kInvalidMe = 1037,
    kLoopWithoutDo = 1038,
    kInvalidExit = 1039,
    kInvalidForVariable = 1040,
    kNameRedefined = 1041,
    kMustBeFirstStatement = 1042,
    kCannotAssignToArgument = 1043,
    kParenthesesOnSub = 1044,
    kExpectedLiteral = 1045,
    kExpectedIn = 1046,
    kExpectedClass = 1047,
    kMustBeInClass = 1048,
    kExpectedLetSetGet = 1049,
    kExpectedProperty = 1050,
    kInconsistentPropertyArgs = 1051,
    kMultipleDefault = 1052,
    kInitTerminateArgs = 1053,
    kPropertyNeedsArgument = 1054,
    kUnexpectedNext = 1055,
    kDefaultOnlyOnMember = 1056,
    kDefaultMustBePublic = 1057,
    kDefaultOnlyOnGet = 1058,
};

// The most arguments a call passes and parameters a procedure declares; beyond them
// compiling fails with a syntax error whose text says so.
inline constexpr std::size_t kMaxArguments = 255;
std::string TooManyArguments();
std::string TooManyParameters();

// VBScript's description of an error number; "Unknown runtime error" for others.
std::string_view ErrorDescription(int number);

// True for the numbers of compile errors (1001 and up to 1099).
inline bool IsCompileError(int number) { return number > 1000 && number < 1100; }

class VbError {
public:
    explicit VbError(int n) : number(n), description(ErrorDescription(n)) {}
    VbError(int n, std::string text) : number(n), description(std::move(text)) {}
    VbError(int n, std::string text, std::string src)
        : number(n), description(std::move(text)), source(std::move(src)) {}

    int number;
    std::string description;
    std::string source;    // empty: the engine's own error
    std::string helpFile;  // Err.Raise's help file and context
    int helpContext = 0;
    int line = 0;  // 0 until known
    // A fatal error (the module's memory budget is spent) ends the operation: no On
    // Error Resume Next goes on after it.
    bool fatal = false;
};

[[noreturn]] void Throw(int number);

// The host's interrupt: a type of its own, not a VbError, so that no number a script
// can raise (Err.Raise 1 is an ordinary error 1) is taken for it, and no On Error
// Resume Next catches it.
struct Interrupt {};

}  // namespace vbs
