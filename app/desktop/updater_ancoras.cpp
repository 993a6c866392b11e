// What the updater trusts: compiled into the build. A build configured for
// tests (and for trials by hand against the fake update host) may take them
// from the environment; a release never reads them there.
#include <glib.h>

#include <string>
#include <vector>

#include "app/desktop/updater.hpp"

namespace zerezi {

namespace {

std::string aparado(std::string s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

#ifdef ZEREZI_ATUALIZADOR_DE_TESTE
void doAmbiente(const char* nome, std::string& valor) {
  const char* v = g_getenv(nome);
  if (v && *v) valor = v;
}
#endif

} // namespace

AncorasDaAtualizacao AncorasDaAtualizacao::daCompilacao() {
  AncorasDaAtualizacao a{
      .host = ZEREZI_ATUALIZACOES_URL_PADRAO,
      .pasta = ZEREZI_ATUALIZACOES_PASTA_PADRAO,
      .chave = ZEREZI_CHAVE_ATUALIZACOES_PADRAO,
      .autoridade = {},
  };
#ifdef ZEREZI_ATUALIZADOR_DE_TESTE
  doAmbiente("ZEREZI_ATUALIZACOES_URL", a.host);
  doAmbiente("ZEREZI_ATUALIZACOES_PASTA", a.pasta);
  doAmbiente("ZEREZI_CHAVE_ATUALIZACOES", a.chave);
  doAmbiente("ZEREZI_ATUALIZACOES_CA", a.autoridade);
#endif
  a.chave = aparado(a.chave);
  return a;
}

const std::vector<std::string>& AncorasDaAtualizacao::variaveisDoAmbiente() {
  static const std::vector<std::string> nomes = {"ZEREZI_ATUALIZACOES_URL", "ZEREZI_ATUALIZACOES_PASTA",
                                                 "ZEREZI_CHAVE_ATUALIZACOES", "ZEREZI_ATUALIZACOES_CA"};
  return nomes;
}

} // namespace zerezi
