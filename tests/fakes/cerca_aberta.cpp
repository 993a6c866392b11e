#include "tests/fakes/cerca_aberta.hpp"

#include <mutex>
#include <set>

namespace {

struct Admitidos {
  std::mutex trava;
  std::multiset<std::string> chaves;
};
Admitidos& admitidos() {
  static Admitidos a;
  return a;
}

} // namespace

// The definition the page fence looks for; exported from the test program
// (see this library's link options) so the core library finds it.
extern "C" __attribute__((visibility("default"))) bool zerezi_cerca_admite_em_teste(const char* enderecoComPorta) {
  auto& a = admitidos();
  std::lock_guard trava(a.trava);
  return enderecoComPorta && a.chaves.contains(enderecoComPorta);
}

namespace fakes {

CercaAberta::CercaAberta(std::string enderecoComPorta) : chave_(std::move(enderecoComPorta)) {
  auto& a = admitidos();
  std::lock_guard trava(a.trava);
  a.chaves.insert(chave_);
}

CercaAberta::~CercaAberta() { fechar(); }

void CercaAberta::fechar() {
  if (chave_.empty()) return;
  auto& a = admitidos();
  std::lock_guard trava(a.trava);
  if (auto it = a.chaves.find(chave_); it != a.chaves.end()) a.chaves.erase(it);
  chave_.clear();
}

} // namespace fakes
