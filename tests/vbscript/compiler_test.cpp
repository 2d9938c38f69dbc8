// What the compiler makes of code, read through the disassembler: names resolved to
// slots when the code compiles, text joined in one instruction, builtins bound to
// their table entries.

#include <gtest/gtest.h>

#include "vbscript/compiler.h"
#include "vbscript/disassembler.h"
#include "vbscript/parser.h"
#include "vbscript/vm.h"

namespace {

// The listing of the procedure `name` after compiling `code` into a fresh module.
std::string Listing(const std::string& code, const std::string& name) {
    vbs::Vm vm;
    auto program = vbs::ParseProgram(code);
    vbs::CompilePiece(vm, *program);
    int slot = vm.FindGlobal(name);
    if (slot < 0 || !vm.GlobalAt(slot).proc) return "";
    return vbs::Disassemble(*vm.GlobalAt(slot).proc, vm);
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(Compiler, JoinsAChainOfAmpersandsInOneInstruction) {
    std::string listing = Listing(
        "Function GetPixel(x, y, v)\n"
        "  GetPixel = \"G1 X\" & x & \" Y\" & y & \" S\" & v\n"
        "End Function",
        "GetPixel");
    EXPECT_EQ(1, Count(listing, "Concat")) << listing;
    EXPECT_NE(std::string::npos, listing.find("6 parts")) << listing;
}

TEST(Compiler, ResolvesNamesWhenCompiling) {
    std::string listing = Listing(
        "Dim Power\n"
        "Function GetPixel(x, y, v)\n"
        "  Dim s\n"
        "  s = Round(x, 3) * Power\n"
        "  GetPixel = s & Later\n"
        "End Function",
        "GetPixel");
    // Parameters and Dim'd locals are frame slots, the global a module slot, Round
    // with literal digits an instruction; Later (never declared) stays open until run
    // time.
    EXPECT_EQ(0, Count(listing, "LoadGlobal        Later")) << listing;
    EXPECT_EQ(1, Count(listing, "LoadGlobal        Power")) << listing;
    EXPECT_EQ(1, Count(listing, "Round             3 digits")) << listing;
    EXPECT_EQ(1, Count(listing, "LoadImplicit      Later")) << listing;
    EXPECT_EQ(2, Count(listing, "LoadLocal")) << listing;
}

TEST(Compiler, RunsFrequentPairsAsOneInstruction) {
    std::string listing = Listing(
        "Function F(x, n)\n"
        "  Dim t\n"
        "  If x < 1 Then t = t & \"X\" & Abs(x)\n"
        "  t = t & Round(x, n) & CStr(IsEmpty(x))\n"
        "  F = t\n"
        "End Function",
        "F");
    // The comparison carries the jump, the join its store (the StoreLocal stays where a
    // jump may land, skipped), the result's store its return (a=6: and the default value
    // of an object).
    EXPECT_EQ(1, Count(listing, "CompareJump       Lt a=1, else -> ")) << listing;
    EXPECT_EQ(2, Count(listing, "ConcatLocal       3 parts into 3")) << listing;
    EXPECT_EQ(2, Count(listing, "StoreLocal        3\n")) << listing;
    EXPECT_EQ(1, Count(listing, "StoreLocal        2 a=6")) << listing;
    // Abs, CStr and IsEmpty are instructions; Round with computed digits stays a call.
    EXPECT_EQ(1, Count(listing, "Abs")) << listing;
    EXPECT_EQ(1, Count(listing, "CStr")) << listing;
    EXPECT_EQ(1, Count(listing, "IsEmpty")) << listing;
    EXPECT_EQ(1, Count(listing, "CallBuiltin       round (2 args)")) << listing;
}

TEST(Compiler, PassesVariablesByReferenceToProcedures) {
    std::string listing = Listing(
        "Dim g, a(3)\nSub S(p, q, r) : End Sub\n"
        "Sub Caller()\n  Dim l\n  S g, a(1), l + 1\nEnd Sub",
        "Caller");
    EXPECT_NE(std::string::npos, listing.find("RefGlobal")) << listing;
    EXPECT_NE(std::string::npos, listing.find("RefIndexGlobal")) << listing;
    EXPECT_NE(std::string::npos, listing.find("LockMark")) << listing;
    EXPECT_NE(std::string::npos, listing.find("Add")) << listing;
}

}  // namespace
