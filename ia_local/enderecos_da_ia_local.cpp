#include "ia_local/enderecos_da_ia_local.hpp"

#include <glib.h>

namespace zerezi::ia_local {

namespace {

// Read at every call, so a changed environment is seen by the next request.
std::string doAmbiente(const char* variavel, const char* padrao) {
  const char* v = g_getenv(variavel);
  std::string r = v && *v ? v : padrao;
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}

} // namespace

std::string enderecoDoHub() { return doAmbiente("ZEREZI_HF_URL", "https://huggingface.co"); }

std::string enderecoDosLancamentos() { return doAmbiente("ZEREZI_GITHUB_URL", "https://github.com"); }

} // namespace zerezi::ia_local
