// Expressions and their text through the host's Eval: the conversions, the operators'
// typing rules and the library, one table row each.

#include <gtest/gtest.h>

#include <string>

#include "vbscript/script_control.h"

namespace {

// Both are texts, so a row sees the subtype of a result only where its expression asks for it with
// TypeName or VarType.
struct Row {
    const char* expression;
    const char* text;
};

// A failing row names its expression.
void PrintTo(const Row& row, std::ostream* out) { *out << row.expression; }

// One suite serves several tables, each instantiated under its own prefix. GoogleTest numbers the
// rows by position, so a row inserted in the middle renumbers those after it.
class EvalTable : public testing::TestWithParam<Row> {};

// Each row gets a new control, so no row can depend on what another left behind. An expression
// that raises an error fails its row here; expected errors belong in the table for EvalErrors.
TEST_P(EvalTable, GivesItsText) {
    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    EXPECT_EQ(GetParam().text, control.Eval(GetParam().expression)) << GetParam().expression;
}

// Numbers as text: 15 significant digits, exponent form from 1E+15, "." always.
const Row kNumberText[] = {
    {"1E15", "1E+15"},
    {"999999999999999", "999999999999999"},
    {"1E15 - 1", "999999999999999"},
    {"0.1 + 0.2", "0.3"},
    {"1 / 7", "0.142857142857143"},
    {"-1 / 3", "-0.333333333333333"},
    {"1.5E300 * 1E5", "1.5E+305"},
    {"123456789 * 1000", "123456789000"},
    {"2 ^ 53", "9.00719925474099E+15"},
    {"CSng(1) / 3", "0.3333333"},
    {"CCur(1) / 3", "0.333333333333333"},
    {"CCur(2.5) * 2", "5"},
    {"100000 * 100000", "10000000000"},
    {"-0", "0"},
    {"&HFF", "255"},
    {"&HFFFF", "-1"},
    {"&O17", "15"},
    {".5", "0.5"},
};
// 2 ^ 53 is 9007199254740992, sixteen digits, so it is rounded to fifteen and takes the exponent
// form. A Single keeps seven digits. &HFFFF is read as a 16-bit Integer, hence -1, while &HFF
// stays 255.
INSTANTIATE_TEST_SUITE_P(NumberText, EvalTable, testing::ValuesIn(kNumberText));

// Subtypes that operators produce.
const Row kTyping[] = {
    {"TypeName(1 + 1)", "Integer"},
    {"TypeName(32767 + 1)", "Long"},
    {"TypeName(2147483647 + 1)", "Double"},
    {"TypeName(-32767 - 2)", "Long"},
    {"TypeName(CByte(255) + CByte(1))", "Integer"},
    {"TypeName(1 * 1.5)", "Double"},
    {"TypeName(CSng(1) + 1)", "Single"},
    {"TypeName(CSng(1) + CLng(1))", "Double"},
    {"TypeName(CCur(1) + 1)", "Currency"},
    {"TypeName(Date + 1)", "Date"},
    {"TypeName(Date - Date)", "Double"},
    {"TypeName(5 \\ 2)", "Integer"},
    {"TypeName(70000 \\ 2)", "Long"},
    {"TypeName(5.5 Mod 2)", "Long"},
    {"TypeName(\"3\" * 2)", "Double"},
    {"TypeName(True And 1)", "Integer"},
    {"TypeName(True And False)", "Boolean"},
    {"TypeName(\"a\" & 1)", "String"},
    {"TypeName(Empty + Empty)", "Integer"},
    {"TypeName(Null + 1)", "Null"},
    {"VarType(Array(1))", "8204"},
};
// A result that does not fit its subtype moves to a wider one: 32767 + 1 becomes Long, 2147483647
// + 1 becomes Double, and two Bytes adding up to 256 become Integer. The 8204 of an array is 8192
// for the array plus 12 for its Variant elements.
INSTANTIATE_TEST_SUITE_P(Typing, EvalTable, testing::ValuesIn(kTyping));

// The library.
const Row kLibrary[] = {
    {"Abs(-2.5)", "2.5"},
    {"Int(-0.5) & Fix(-0.5)", "-10"},
    {"Round(2.5) & Round(3.5) & Round(-0.5)", "240"},
    {"Round(1.005, 2)", "1"},
    {"Sgn(0) & Sgn(5) & Sgn(-5)", "01-1"},
    {"Left(\"abc\", 0) & \"|\" & Left(\"abc\", 9)", "|abc"},
    {"Mid(\"abc\", 5) & \"|\"", "|"},
    {"InStr(\"abc\", \"\")", "1"},
    {"InStr(4, \"abc\", \"c\")", "0"},
    {"InStrRev(\"abcabc\", \"b\", 4)", "2"},
    {"Replace(\"a-b-c\", \"-\", \"+\", 3)", "b+c"},
    {"Replace(\"ABC\", \"b\", \"x\", 1, -1, 1)", "AxC"},
    {"UBound(Split(\"\"))", "-1"},
    {"UBound(Split(\"a b c\", \" \", 2))", "1"},
    {"Split(\"a b c\", \" \", 2)(1)", "b c"},
    {"Join(Array(1, Null, \"x\"), \"-\")", "1--x"},
    {"LBound(Array(1, 2))", "0"},
    {"Hex(CByte(255)) & \" \" & Hex(-1) & \" \" & Oct(-1)", "FF FFFF 177777"},
    {"CStr(CDate(\"1/2/2026\"))", "1/2/2026"},
    {"CDate(45000)", "3/15/2023"},
    {"FormatNumber(1234567.891)", "1,234,567.89"},
    {"FormatNumber(-0.004, 2)", "-0.00"},
    {"FormatNumber(0.5, 2, 0)", ".50"},
    {"FormatCurrency(-5)", "($5.00)"},
    {"FormatPercent(1, 0)", "100%"},
    {"FormatDateTime(#12/20/2026 10:13:38 PM#, vbShortTime)", "22:13"},
    {"DatePart(\"q\", #8/1/2026#)", "3"},
    {"Weekday(#12/20/2026#, vbMonday)", "7"},
    {"WeekdayName(Weekday(#12/20/2026#), True)", "Sun"},
    {"DateDiff(\"h\", #1/1/2026 10:59 PM#, #1/2/2026 1:00 AM#)", "3"},
    {"IsNumeric(\"  12  \") & IsNumeric(\"1e5\") & IsNumeric(\"&H10\") & IsNumeric(\"\")",
     "TrueTrueTrueFalse"},
    {"IsNumeric(Empty) & IsNumeric(Null) & IsDate(Now)", "TrueFalseTrue"},
    {"TypeName(Err)", "ErrObject"},
    {"Len(Space(5)) & Len(Null)", "5"},
    {"StrComp(\"b\", \"a\") & StrComp(\"a\", \"b\") & StrComp(\"x\", \"x\")", "1-10"},
    {"Asc(Chr(200))", "200"},
    {"CBool(\"false\") & CBool(\"0\") & CBool(0.1)", "FalseFalseTrue"},
    {"CLng(\"  -12  \")", "-12"},
    {"CDbl(\"1,234.5\")", "1234.5"},
    {"ScriptEngineMajorVersion & \".\" & ScriptEngineMinorVersion", "5.8"},
    {"RGB(255, 0, 0)", "255"},
};
// Several rows join results without a separator: "-10" is Int's -1 followed by Fix's 0, and "240"
// is 2, 4 and 0, as halves round to the even neighbour. DateDiff counts the hour marks passed, so
// 10:59 PM to 1:00 AM gives 3 although little more than two hours went by. Dates and amounts are
// expected in the US form.
INSTANTIATE_TEST_SUITE_P(Library, EvalTable, testing::ValuesIn(kLibrary));

// Int and Fix of Currency work in whole units, exactly, up to the ends of the range.
const Row kCurrencyRounding[] = {
    {"Int(CCur(\"-12.5\"))", "-13"},
    {"Fix(CCur(\"-12.5\"))", "-12"},
    {"TypeName(Int(CCur(\"-12.5\")))", "Currency"},
    {"Fix(CCur(\"-922337203685477.5808\"))", "-922337203685477"},
    {"Int(CCur(\"-922337203685476.5\"))", "-922337203685477"},
    {"Abs(CCur(-123456789012.5))", "123456789012.5"},
};
// Currency holds four decimals in a scaled 64-bit integer. Near the ends of its range a Double can
// only step by 0.125, so going through one would lose the .5808. Int goes down, from -12.5 to -13,
// and Fix goes towards zero, to -12.
INSTANTIATE_TEST_SUITE_P(Currency, EvalTable, testing::ValuesIn(kCurrencyRounding));

// Round with literal digits, Abs, IsEmpty and CStr run as instructions of their own:
// the same subtypes and texts as the built-in calls, on every subtype they meet.
const Row kBuiltinInstructions[] = {
    {"TypeName(Round(Empty, 2)) & \" \" & Round(Empty, 2)", "Integer 0"},
    {"TypeName(Round(Null, 2))", "Null"},
    {"TypeName(Round(\"2.345\", 2)) & \" \" & Round(\"2.345\", 2)", "Double 2.35"},
    {"TypeName(Round(True, 1)) & \" \" & Round(True, 1)", "Boolean True"},
    {"TypeName(Round(CCur(1.23456), 2)) & \" \" & Round(CCur(1.23456), 2)", "Currency 1.23"},
    {"TypeName(Round(CDate(1.75), 1)) & \" \" & Round(CDate(1.75), 1)",
     "Date 12/31/1899 7:12:00 PM"},
    {"TypeName(Round(CSng(2.5))) & \" \" & Round(CSng(2.5))", "Single 2"},
    {"TypeName(Round(CByte(7), 3)) & \" \" & Round(CByte(7), 3)", "Byte 7"},
    {"Round(1E300, 3) & \" \" & Round(1.23456789, 20)", "1E+300 1.23456789"},
    {"Round(0.0005, 3) & \" \" & Round(0.0015, 3) & \" \" & Round(-2.5) & \" \" & Round(2.675, 2)",
     "0 0.002 -2 2.68"},
    {"TypeName(Abs(Empty)) & \" \" & Abs(Empty)", "Integer 0"},
    {"TypeName(Abs(Null))", "Null"},
    {"TypeName(Abs(\"-2.5\")) & \" \" & Abs(\"-2.5\")", "Double 2.5"},
    {"TypeName(Abs(True)) & \" \" & Abs(True)", "Integer 1"},
    {"TypeName(Abs(CCur(-1.5))) & \" \" & Abs(CCur(-1.5))", "Currency 1.5"},
    {"TypeName(Abs(CDate(-1.5))) & \" \" & Abs(CDate(-1.5))", "Date 12/31/1899 12:00:00 PM"},
    {"TypeName(Abs(CInt(-32768))) & \" \" & Abs(CInt(-32768))", "Long 32768"},
    {"TypeName(Abs(CLng(-2147483648))) & \" \" & Abs(CLng(-2147483648))", "Double 2147483648"},
    {"TypeName(Abs(CSng(-1.5))) & \" \" & Abs(CSng(-1.5))", "Single 1.5"},
    {"IsEmpty(Empty) & IsEmpty(Null) & IsEmpty(\"\") & IsEmpty(0) & IsEmpty(False)",
     "TrueFalseFalseFalseFalse"},
    {"IsEmpty(CCur(0)) & IsEmpty(CDate(0)) & TypeName(IsEmpty(Empty))", "FalseFalseBoolean"},
    {"\"[\" & CStr(Empty) & \"]\" & TypeName(CStr(Empty))", "[]String"},
    {"CStr(True) & \" \" & CStr(CCur(1.5)) & \" \" & CStr(CCur(-0.0001))", "True 1.5 -0.0001"},
    {"CStr(CDate(1.5)) & \" \" & CStr(#1/2/2003#)", "12/31/1899 12:00:00 PM 1/2/2003"},
    {"CStr(\"12.50\") & TypeName(CStr(\"12.50\"))", "12.50String"},
    {"CStr(CSng(0.1)) & \" \" & CStr(1 / 3) & \" \" & CStr(CByte(3))", "0.1 0.333333333333333 3"},
};
// Abs widens where the positive value does not fit: -32768 gives a Long and -2147483648 a Double.
// Round(2.675, 2) is 2.68 while the library table has Round(1.005, 2) as 1: as Doubles, 2.675 *
// 100 comes to 267.5 and 1.005 * 100 to just under 100.5, so another way of rounding could move
// either row.
INSTANTIATE_TEST_SUITE_P(BuiltinInstructions, EvalTable, testing::ValuesIn(kBuiltinInstructions));

// Round with literal digits (an instruction) and with computed ones (the call) agree.
TEST(EvalRound, LiteralDigitsGiveWhatTheCallGives) {
    // One control serves all the values here, as the expressions only compute and assign nothing.
    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    for (const char* v : {"Empty", "Null", "\"2.345\"", "True", "CCur(1.23456)", "CDate(1.75)",
                          "CSng(2.5)", "CByte(7)", "-0.0005", "2.675", "1E300", "12345.6785"}) {
        const std::string value(v);
        // CInt(3) has the value 3 but is not a literal, which keeps the compiler from using the
        // instruction. TypeName stands in front so that two equal texts of different subtypes
        // still fail.
        EXPECT_EQ(
            control.Eval("TypeName(Round(" + value + ", 3)) & Round(" + value + ", 3)"),
            control.Eval("TypeName(Round(" + value + ", CInt(3))) & Round(" + value + ", CInt(3))"))
            << value;
    }
}

struct ErrorRow {
    const char* expression;
    int number;
};

// It has to stay in the namespace of ErrorRow, because GoogleTest finds it by argument-dependent
// lookup; otherwise a failing row would print as raw bytes.
void PrintTo(const ErrorRow& row, std::ostream* out) { *out << row.expression; }

// A suite of its own, since a parameterised suite takes one row type and this one expects a number
// and not a text.
class EvalErrors : public testing::TestWithParam<ErrorRow> {};

TEST_P(EvalErrors, RaiseTheirNumber) {
    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    try {
        control.Eval(GetParam().expression);
        // Reached only when Eval returns normally; without it, an expression that wrongly succeeds
        // would pass unnoticed.
        ADD_FAILURE() << GetParam().expression << " gave no error";
    } catch (const vbs::ScriptError& e) {
        // Only the number is compared; the message text is printed for help and may change freely.
        // An exception of another type is not caught here and fails the row through GoogleTest.
        EXPECT_EQ(GetParam().number, e.Number()) << GetParam().expression << ": " << e.what();
    }
}

// 6 is overflow, 11 division by zero, 13 a type mismatch and 5 an invalid argument. Two rows are
// easily mistaken: 0 / 0 is an overflow and not a division by zero, and CInt(32767.5) fails
// because it rounds to 32768, one above the largest Integer.
const ErrorRow kErrors[] = {
    {"Hex(3000000000)", 6},
    {"CInt(32767.5)", 6},
    {"CByte(-1)", 6},
    {"2147483647 * 2147483647 * 2147483647 * 1E300", 6},
    {"1 / 0", 11},
    {"0 / 0", 6},
    {"5 Mod 0", 11},
    {"\"a\" - 1", 13},
    {"Array(1)(1)", 9},
    {"Sqr(-1)", 5},
    {"Log(0)", 5},
    {"Chr(256)", 5},
    {"Asc(\"\")", 5},
    {"Space(-1)", 5},
    {"UBound(1)", 13},
    {"CStr(Null)", 94},
    {"CStr(Array(1))", 13},
    {"Round(\"abc\", 2)", 13},
    {"Round(Array(1), 2)", 13},
    {"Round(1.5, -1)", 5},
    {"Abs(\"x\")", 13},
    {"Abs(Array(1))", 13},
    {"Left(\"a\")", 450},
    {"Nothing.Name", 424},
    {"CreateObject(\"Scripting.Dictionary\")", 429},
    {"(1", 1006},
    {"1 +", 1023},
    {"1 2", 1025},
    {"\"abc", 1033},
    {"x ? 1", 1032},
    // The smallest Currency has no positive counterpart, and Int of it lies beyond
    // the range.
    {"Abs(CCur(\"-922337203685477.5808\"))", 6},
    {"Int(CCur(\"-922337203685477.5808\"))", 6},
    {"-CCur(\"-922337203685477.5808\")", 6},
};
// The numbers from 1006 to 1033 are syntax errors, raised before anything runs. They arrive as the
// same ScriptError as the run-time ones, so one table and one catch cover both kinds.
INSTANTIATE_TEST_SUITE_P(Errors, EvalErrors, testing::ValuesIn(kErrors));

}  // namespace
