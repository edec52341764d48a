// Our Variant and the system's VARIANT: bool, 32-bit integer, double, BSTR, SAFEARRAY of
// bytes and IDispatch references cross; other numbers arrive coerced to int or double.
#include "winapi/com/system_object_win.h"

#include <oleauto.h>

#include <cstring>

namespace com {

namespace {

bool BytesToSafeArray(const std::string& bytes, VARIANT& out) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (array == nullptr) return false;
  if (!bytes.empty()) {
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
      SafeArrayDestroy(array);
      return false;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
  }
  V_VT(&out) = VT_ARRAY | VT_UI1;
  V_ARRAY(&out) = array;
  return true;
}

std::string BytesFromSafeArray(SAFEARRAY* array) {
  if (array == nullptr || SafeArrayGetDim(array) != 1) return {};
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return {};
  if (upper < lower) return {};
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return {};
  std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(upper - lower + 1));
  SafeArrayUnaccessData(array);
  return bytes;
}

// A number of any other kind, as automation coerces it.
Variant CoercedNumber(const VARIANT& value) {
  VARIANT converted;
  VariantInit(&converted);
  Variant result;
  if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_I4))) {
    result = static_cast<std::int32_t>(V_I4(&converted));
  } else if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_R8))) {
    result = V_R8(&converted);
  }
  VariantClear(&converted);
  return result;
}

}  // namespace

bool ToSystemVariant(const Variant& value, VARIANT& out) {
  VariantInit(&out);
  switch (value.kind()) {
    case Variant::Kind::Empty:
      return true;
    case Variant::Kind::Bool:
      V_VT(&out) = VT_BOOL;
      V_BOOL(&out) = value.AsBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case Variant::Kind::Int:
      V_VT(&out) = VT_I4;
      V_I4(&out) = value.AsInt();
      return true;
    case Variant::Kind::Double:
      V_VT(&out) = VT_R8;
      V_R8(&out) = value.AsDouble();
      return true;
    case Variant::Kind::String: {
      const std::u16string_view text = value.AsStringView();
      BSTR string = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
      if (string == nullptr) return false;
      V_VT(&out) = VT_BSTR;
      V_BSTR(&out) = string;
      return true;
    }
    case Variant::Kind::Bytes:
      return BytesToSafeArray(value.AsBytes(), out);
    case Variant::Kind::Object: {
      IDispatch* dispatch = SystemDispatchOf(value.AsObject().get().get());
      if (dispatch == nullptr) return false;  // only the system's own objects can be passed to it
      dispatch->AddRef();
      V_VT(&out) = VT_DISPATCH;
      V_DISPATCH(&out) = dispatch;
      return true;
    }
  }
  return false;
}

Variant FromSystemVariant(const VARIANT& value) {
  if (V_VT(&value) & VT_BYREF) {
    VARIANT direct;
    VariantInit(&direct);
    Variant result;
    if (SUCCEEDED(VariantCopyInd(&direct, const_cast<VARIANT*>(&value)))) result = FromSystemVariant(direct);
    VariantClear(&direct);
    return result;
  }
  switch (V_VT(&value)) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_BOOL:
      return Variant(V_BOOL(&value) != VARIANT_FALSE);
    case VT_I4:
      return Variant(static_cast<std::int32_t>(V_I4(&value)));
    case VT_R8:
      return Variant(V_R8(&value));
    case VT_BSTR: {
      const BSTR string = V_BSTR(&value);
      if (string == nullptr) return Variant(std::u16string());
      return Variant(std::u16string(reinterpret_cast<const char16_t*>(string), SysStringLen(string)));
    }
    case VT_ARRAY | VT_UI1:
      return Variant::FromBytes(BytesFromSafeArray(V_ARRAY(&value)));
    case VT_DISPATCH:
      if (V_DISPATCH(&value) == nullptr) return {};
      return Variant(WrapSystemObject(V_DISPATCH(&value)));
    case VT_UNKNOWN: {
      IUnknown* unknown = V_UNKNOWN(&value);
      IDispatch* dispatch = nullptr;
      if (unknown == nullptr || FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        return {};
      }
      Variant result(WrapSystemObject(dispatch));
      dispatch->Release();
      return result;
    }
    default:
      return CoercedNumber(value);
  }
}

}  // namespace com
