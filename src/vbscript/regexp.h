#pragma once
// RegExp: VBScript's regular-expression object (New RegExp) with its Pattern,
// IgnoreCase, Global and Multiline properties, Test, Replace and Execute, and the
// Matches, Match and SubMatches objects that Execute returns.
//
// Patterns are written in the JScript dialect VBScript uses; they are translated to
// PCRE2 where the two differ (\uXXXX, \v, [] and [^], letters after a backslash that
// JScript takes literally) and refused where PCRE2 offers more than JScript has
// ((?<...), (?>...), (*VERB), possessive quantifiers). Matching runs under PCRE2's
// match, depth and heap limits, so that a hostile pattern ends in an error, never in
// a hang or an exhausted stack; between matches the host hook can stop a long search.
//
// Strings are bytes of Windows-1251: IgnoreCase folds the Cyrillic letters too, and
// FirstIndex and Length count bytes.

#include <string>
#include <string_view>

#include "vbscript/value.h"

namespace vbs {

class Vm;

// A new RegExp object (New RegExp).
Value NewRegExp(Vm& vm);

// The PCRE2 form of a JScript pattern; raises VBScript's regular-expression errors
// (5017 "Syntax error in regular expression", 5018 "Unexpected quantifier", 5019
// "Expected ']' in regular expression") for what JScript refuses.
std::string TranslatePattern(std::string_view pattern);

}  // namespace vbs
