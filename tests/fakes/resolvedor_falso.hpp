#pragma once
// A name resolver that knows only the names a test gives it, installed as
// GLib's default for as long as it lives. A name may answer differently
// from its second lookup on, as a rebinding DNS server would.
#include <map>
#include <string>
#include <vector>

typedef struct _GResolver GResolver;

namespace fakes {

class ResolvedorFalso {
public:
  ResolvedorFalso();
  ~ResolvedorFalso();
  ResolvedorFalso(const ResolvedorFalso&) = delete;
  ResolvedorFalso& operator=(const ResolvedorFalso&) = delete;

  // Address texts, in the order the lookup gives them.
  void nome(const std::string& host, std::vector<std::string> enderecos);
  void depoisDaPrimeira(const std::string& host, std::vector<std::string> enderecos);
  int consultas(const std::string& host) const;

private:
  GResolver* anterior_;
};

} // namespace fakes
