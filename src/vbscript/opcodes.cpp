#include "vbscript/opcodes.h"

namespace vbs {

namespace {

struct OpInfo {
    std::string_view name;
    int effect;
};

constexpr OpInfo kOps[] = {
#define VBS_OP_INFO(name, effect, doc) {#name, effect},
    VBS_OPCODES(VBS_OP_INFO)
#undef VBS_OP_INFO
};

}  // namespace

std::string_view OpName(Op op) { return kOps[static_cast<int>(op)].name; }

int OpStackEffect(Op op) { return kOps[static_cast<int>(op)].effect; }

}  // namespace vbs
