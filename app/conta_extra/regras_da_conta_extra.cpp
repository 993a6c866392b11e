#include "app/conta_extra/regras_da_conta_extra.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"

// ZEREZI_SITE_DO_PRODUTO comes from the build (app/conta_extra/CMakeLists.txt).

namespace zerezi {

EstadoDaRecuperacao estadoDaRecuperacao(const nlohmann::json& resposta) {
  EstadoDaRecuperacao e;
  if (!resposta.is_object()) return e;
  e.endereco = textoDoConector(resposta, "email");
  e.confirmado = base::campo::booleano(resposta, "confirmado", false);
  e.codigoPendente = !e.endereco.empty() && !e.confirmado;
  return e;
}

std::string textoDaFalhaDaRecuperacao(std::string_view erro) {
  constexpr std::string_view kMarca = "message:";
  const auto onde = erro.find(kMarca);
  if (onde == std::string_view::npos) return t("Não consegui agora. Tente de novo.");
  std::string_view resto = erro.substr(onde + kMarca.size());
  if (const auto virgula = resto.find(','); virgula != std::string_view::npos) resto = resto.substr(0, virgula);
  return base::aparar(resto);
}

std::vector<nlohmann::json> conectoresDaResposta(const nlohmann::json& resposta) {
  std::vector<nlohmann::json> r;
  if (!resposta.is_object()) return r;
  const auto it = resposta.find("conectores");
  if (it == resposta.end() || it->is_null()) return r;
  if (!it->is_array()) throw std::runtime_error(t("Não consegui carregar os conectores agora."));
  for (const auto& c : *it)
    if (c.is_object()) r.push_back(c);
  return r;
}

bool conectorLigado(const nlohmann::json& conector) {
  return base::campo::booleano(conector, "conectado", false);
}

std::string textoDoConector(const nlohmann::json& conector, const char* campo) {
  return base::campo::texto(conector, campo);
}

std::string situacaoDoConector(const nlohmann::json& conector, bool trabalhando) {
  const bool ligado = conectorLigado(conector);
  if (trabalhando && !ligado) return t("Aguardando a autorização no navegador…");
  return ligado ? t("Conectado") : t("Disponível");
}

std::string semPrimeiraExcecao(std::string_view erro) {
  constexpr std::string_view kPrefixo = "Exception: ";
  std::string r(erro);
  if (const auto onde = r.find(kPrefixo); onde != std::string::npos) r.erase(onde, kPrefixo.size());
  return r;
}

std::string enderecoDoDocumento(std::string_view caminho) {
  std::string base = ZEREZI_SITE_DO_PRODUTO;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(caminho);
}

} // namespace zerezi
