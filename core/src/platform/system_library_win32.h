#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace mornel {

// A system DLL loaded for one call and released when the call is over, on every path.
// Failing to load it or to find a function throws, with the loader's error code.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) : name_(name), module_(LoadLibraryW(name)) {
    if (module_ == nullptr) throw std::runtime_error("cannot load " + narrow(name_) + loaderError());
  }
  ~SystemLibrary() { FreeLibrary(module_); }
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  // The exported function `name`, typed as `Function` (for example decltype(RegGetValueW)).
  template <class Function>
  Function* function(const char* name) const {
    const FARPROC address = GetProcAddress(module_, name);
    if (address == nullptr)
      throw std::runtime_error(std::string("cannot find ") + name + " in " + narrow(name_) + loaderError());
    // Through the generic function pointer type, which every function pointer may be cast to.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
  }

 private:
  static std::string loaderError() { return " (error " + std::to_string(GetLastError()) + ")"; }
  // Library names are plain ASCII.
  static std::string narrow(const std::wstring& name) { return std::string(name.begin(), name.end()); }

  std::wstring name_;
  HMODULE module_;
};

}  // namespace mornel
