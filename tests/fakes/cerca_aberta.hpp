#pragma once
// Lets the page fence admit exact "address:port" pairs while it lives, so a
// test can serve pages on loopback. Linked into test programs only: the
// product has no way to admit anything.
#include <string>

namespace fakes {

class CercaAberta {
public:
  explicit CercaAberta(std::string enderecoComPorta);
  ~CercaAberta();
  CercaAberta(const CercaAberta&) = delete;
  CercaAberta& operator=(const CercaAberta&) = delete;
  // Admits nothing any more, before the end of its life.
  void fechar();

private:
  std::string chave_;
};

} // namespace fakes
