#include "data/registros/tarefa/comprovante_da_tarefa.hpp"

#include "base/texto.hpp"
#include "data/registros/leitura_json_private.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {

namespace leitura {

std::vector<std::string> textosDaTarefa(const Json& objeto, const char* chave) {
  std::vector<std::string> r;
  const Json* v = valorDe(objeto, chave);
  if (!v) return r;
  if (!v->is_array()) throw ErroDeRegistro(std::string("valor de tipo errado em '") + chave + "' (esperado lista)");
  for (const auto& e : *v) {
    std::string t = e.is_null() ? std::string("null") : formaDeTexto(e);
    if (!base::aparar(t).empty()) r.push_back(std::move(t));
  }
  return r;
}

} // namespace leitura

namespace {

void listaSeHouver(nlohmann::ordered_json& j, const char* chave, const std::vector<std::string>& v) {
  if (!v.empty()) j[chave] = v;
}

} // namespace

std::optional<ComprovanteDaTarefa> ComprovanteDaTarefa::fromJson(const nlohmann::ordered_json& j) {
  if (!j.is_object()) return std::nullopt;
  ComprovanteDaTarefa c;
  c.estado = leitura::forma(j, "estado", "bloqueada");
  c.tipo = leitura::forma(j, "tipo", "acao");
  c.persistenciaConfirmada = leitura::verdadeiro(j, "persistencia_confirmada");
  c.acoesConfirmadas = leitura::numeroInteiro(j, "acoes_confirmadas").value_or(0);
  c.geradoEm = leitura::numeroInteiro(j, "gerado_em").value_or(0);
  c.arquivosPersistidos = leitura::textosDaTarefa(j, "arquivos_persistidos");
  c.verificacoes = leitura::textosDaTarefa(j, "verificacoes");
  c.falhas = leitura::textosDaTarefa(j, "falhas");
  c.pendencias = leitura::textosDaTarefa(j, "pendencias");
  c.idHandoff = leitura::forma(j, "id_handoff");
  return c;
}

nlohmann::ordered_json ComprovanteDaTarefa::toJson() const {
  nlohmann::ordered_json j{{"estado", estado},
                           {"tipo", tipo},
                           {"persistencia_confirmada", persistenciaConfirmada},
                           {"acoes_confirmadas", acoesConfirmadas},
                           {"gerado_em", geradoEm}};
  listaSeHouver(j, "arquivos_persistidos", arquivosPersistidos);
  listaSeHouver(j, "verificacoes", verificacoes);
  listaSeHouver(j, "falhas", falhas);
  listaSeHouver(j, "pendencias", pendencias);
  if (!idHandoff.empty()) j["id_handoff"] = idHandoff;
  return j;
}

bool ComprovanteDaTarefa::valido() const {
  return estado == "concluida" && persistenciaConfirmada && acoesConfirmadas > 0 && falhas.empty() &&
         pendencias.empty() && (tipo != "alteracao_codigo" || !arquivosPersistidos.empty());
}

bool ComprovanteDaTarefa::verificado() const {
  return valido() && (tipo != "alteracao_codigo" || !verificacoes.empty());
}

} // namespace zerezi
