// Late binding over IDispatch: a member is looked up by name at the moment of its use (or
// once, by a caller that keeps its number) and invoked with its arguments in the order
// IDispatch expects (last first).
#include "winapi/com/system_object_win.h"

#include <oleauto.h>

#include <string>
#include <vector>

namespace com {

namespace {

// Clears every VARIANT it holds on every way out.
class VariantList {
 public:
  explicit VariantList(std::size_t count) : values_(count) {
    for (VARIANT& value : values_) VariantInit(&value);
  }
  ~VariantList() {
    for (VARIANT& value : values_) VariantClear(&value);
  }
  VariantList(const VariantList&) = delete;
  VariantList& operator=(const VariantList&) = delete;
  VARIANT* data() { return values_.data(); }
  VARIANT& operator[](std::size_t index) { return values_[index]; }
  UINT size() const { return static_cast<UINT>(values_.size()); }

 private:
  std::vector<VARIANT> values_;
};

// The reason an automation error gives, for the caller's LastErrorDescription.
void KeepDescription(EXCEPINFO& exception) {
  if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
  if (exception.bstrDescription == nullptr) return;
  SetErrorDescription(std::u16string(reinterpret_cast<const char16_t*>(exception.bstrDescription),
                                     SysStringLen(exception.bstrDescription)));
}

// Frees the texts an automation error may carry.
void ClearException(EXCEPINFO& exception) {
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
}

class SystemObject final : public DispatchObject {
 public:
  explicit SystemObject(IDispatch* dispatch) : dispatch_(dispatch) { dispatch_->AddRef(); }
  ~SystemObject() override { dispatch_->Release(); }
  SystemObject(const SystemObject&) = delete;
  SystemObject& operator=(const SystemObject&) = delete;

  IDispatch* Dispatch() const { return dispatch_; }

  // An indexed property such as "Item"(i) is also reached as a call, as late binding does.
  bool GetProperty(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    return Invoke(member, DISPATCH_PROPERTYGET | DISPATCH_METHOD, arguments, &result);
  }

  bool CallMethod(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    return Invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, &result);
  }

  com::MemberId IdOfName(std::string_view member) override {
    DISPID id = 0;
    return LookUp(member, id) && id >= 0 ? static_cast<com::MemberId>(id) : kNoMemberId;
  }

  bool GetPropertyById(com::MemberId id, std::span<const Variant> arguments, Variant& result) override {
    return InvokeId(static_cast<DISPID>(id), DISPATCH_PROPERTYGET | DISPATCH_METHOD, arguments, &result);
  }

  bool PutProperty(std::string_view member, const Variant& value) override {
    DISPID id = 0;
    if (!LookUp(member, id)) return false;
    VariantList argument(1);
    if (!ToSystemVariant(value, argument[0])) return false;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{argument.data(), &named, 1, 1};
    EXCEPINFO exception{};
    UINT badArgument = 0;
    const HRESULT status = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters,
                                             nullptr, &exception, &badArgument);
    ClearException(exception);
    return SUCCEEDED(status);
  }

 private:
  bool LookUp(std::string_view member, DISPID& id) const {
    std::wstring name(member.begin(), member.end());  // member names are ASCII
    LPOLESTR names[] = {name.data()};
    return SUCCEEDED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  }

  bool Invoke(std::string_view member, WORD flags, std::span<const Variant> arguments, Variant* result) {
    DISPID id = 0;
    if (!LookUp(member, id)) return false;
    return InvokeId(id, flags, arguments, result);
  }

  bool InvokeId(DISPID id, WORD flags, std::span<const Variant> arguments, Variant* result) {
    VariantList values(arguments.size());
    for (std::size_t index = 0; index < arguments.size(); ++index) {
      if (!ToSystemVariant(arguments[index], values[arguments.size() - 1 - index])) return false;
    }
    DISPPARAMS parameters{values.data(), nullptr, values.size(), 0};
    VariantList answer(1);
    EXCEPINFO exception{};
    UINT badArgument = 0;
    const HRESULT status =
        dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &answer[0], &exception, &badArgument);
    if (status == DISP_E_EXCEPTION) KeepDescription(exception);
    ClearException(exception);
    if (FAILED(status)) return false;
    *result = FromSystemVariant(answer[0]);
    return true;
  }

  IDispatch* dispatch_;
};

}  // namespace

std::shared_ptr<DispatchObject> WrapSystemObject(IDispatch* dispatch) {
  if (dispatch == nullptr) return nullptr;
  return std::make_shared<SystemObject>(dispatch);
}

IDispatch* SystemDispatchOf(const DispatchObject* object) {
  const auto* system = dynamic_cast<const SystemObject*>(object);
  return system == nullptr ? nullptr : system->Dispatch();
}

bool ComInitializedOnThisThread() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier));
}

std::shared_ptr<DispatchObject> CreateSystemObject(std::string_view programId) {
  const std::wstring name(programId.begin(), programId.end());  // program identifiers are ASCII
  CLSID classId{};
  if (FAILED(CLSIDFromProgID(name.c_str(), &classId))) return nullptr;
  IDispatch* dispatch = nullptr;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&dispatch)))) {
    return nullptr;
  }
  std::shared_ptr<DispatchObject> object = WrapSystemObject(dispatch);
  dispatch->Release();  // the wrapper holds its own reference
  return object;
}

}  // namespace com
