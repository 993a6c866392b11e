#include <glib.h>

#include "vexo/nucleo/api.hpp"
#include "vexo/nucleo/idiomas.hpp"

namespace zerezi {

namespace {

std::string doAmbienteOu(const char* nome, const char* padrao) {
  const char* v = g_getenv(nome);
  return std::string(v && *v ? v : padrao);
}

} // namespace

// Read at every use: a test's fake service may move between cases.
std::string origemDosRelatos() { return doAmbienteOu("ZEREZI_RELATOS_URL", ZEREZI_RELATOS_URL_PADRAO); }

std::string chaveDosIdiomas() { return doAmbienteOu("ZEREZI_CHAVE_IDIOMAS", ZEREZI_CHAVE_IDIOMAS_PADRAO); }

} // namespace zerezi
