#include "ia_local/veredito.hpp"

#include "ia_local/perfil_do_computador.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::string Veredito::rotulo() const {
  switch (selo) {
  case Selo::liso: return t("Roda liso");
  case Selo::lento: return t("Roda lento");
  case Selo::naoCabe: return t("Não cabe");
  }
  return {};
}

double EspecificacaoDoModelo::parametrosEstimados() const { return parametrosB.value_or(0); }
std::int64_t EspecificacaoDoModelo::camadasEstimadas() const { return camadas.value_or(32); }
std::int64_t EspecificacaoDoModelo::kvPorTokenEstimado() const { return kvPorToken.value_or(0); }
std::optional<std::string> EspecificacaoDoModelo::quantizacaoDoNome(std::string_view) { return std::nullopt; }

Veredito avaliarCabimento(const EspecificacaoDoModelo&, const PerfilDoComputador&, std::int64_t, bool) {
  return Veredito{};
}
std::int64_t reservaDoSistema(std::int64_t) { return 0; }
std::int64_t orcamentoMetal(std::int64_t) { return 0; }
std::string gb(std::int64_t) { return {}; }
std::string nomeCurtoDaPlaca(std::string_view nome) { return std::string(nome); }
PerfilDoComputador liberarBuffersDoMotor(const PerfilDoComputador& perfil, std::int64_t, std::int64_t) { return perfil; }
int threadsDoMotor(int) { return 1; }

} // namespace zerezi
