#pragma once
// The objects a script can hold: the Err object and instances of script classes.

#include <string>
#include <vector>

#include "vbscript/code.h"
#include "vbscript/errors.h"
#include "vbscript/value.h"

namespace vbs {

class Vm;

// Err: the last error caught by On Error Resume Next, and Raise.
class ErrObject final : public Object {
public:
    std::string_view TypeName() const override { return "ErrObject"; }
    Value Invoke(Vm& vm, int name, Access access, Value* args, int count) override;
    Value DefaultValue() override { return Value::Long(number); }

    void Set(const VbError& e);
    void Clear();

    std::int32_t number = 0;
    std::string description;
    std::string source;
    std::string helpFile;
    std::int32_t helpContext = 0;
};

// The error Err.Raise(number, source, description, helpfile, helpcontext) raises. An
// argument left out takes the value `err` holds (what an earlier Raise or a caught
// error left there); a description still empty then is the number's own text. A
// number above 65535 is invalid; a negative one that is an HRESULT of a VBScript or
// a well-known system error becomes that error's number (&H8007000E& is 7).
VbError RaisedError(const ErrObject& err, const Value* args, int count);

// The VBScript error number of an HRESULT, or the number itself when it names none.
std::int32_t ErrorOfHresult(std::int32_t hresult);

// An instance of a script class. Its members are found by name id in its class.
class Instance final : public Object {
public:
    Instance(Vm& vm, ClassInfo& cls);
    ~Instance() override;
    std::string_view TypeName() const override { return cls_.name; }
    Value Invoke(Vm& vm, int name, Access access, Value* args, int count) override;
    Value DefaultValue() override;
    void Release() override;

    // Member access from inside the class, where private members are visible too.
    Value InvokeMember(int name, Access access, Value* args, int count, bool inside);
    // The method or property procedure a call reaches, or null (a field, or none).
    Proc* MethodFor(int name, Access access, bool inside) const;

    ClassInfo& Class() { return cls_; }
    std::vector<Value>& Fields() { return fields_; }
    // Breaks reference cycles when the module ends: fields are cleared, and
    // Class_Terminate is not run any more.
    void Detach();

    Instance* prev = nullptr;
    Instance* next = nullptr;

private:
    Vm* vm_;
    ClassInfo& cls_;
    std::vector<Value> fields_;
};

// Creates an instance and runs its Class_Initialize.
Value NewInstance(Vm& vm, ClassInfo& cls);

// What GetRef("name") gives: an object whose default member calls the procedure, so
// that Set f = GetRef("Scale") : y = f(2) calls Scale(2).
class ProcRef final : public Object {
public:
    ProcRef(Vm& vm, Proc& proc) : vm_(vm), proc_(proc) {}
    std::string_view TypeName() const override { return "Object"; }
    Value Invoke(Vm& vm, int name, Access access, Value* args, int count) override;
    Value DefaultValue() override;

private:
    Vm& vm_;
    Proc& proc_;
};

}  // namespace vbs
