#include "mensagens/atendente/atendimento_modelos.hpp"

#include <nlohmann/json.hpp>

namespace zerezi::atendimento_modelos {

using Json = nlohmann::ordered_json;

Json mapas(const Json& valor) {
  Json r = Json::array();
  if (!valor.is_array()) return r;
  for (const auto& e : valor)
    if (e.is_object()) r.push_back(e);
  return r;
}

std::string textoDoId(const Json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  if (valor.is_null()) return {};
  return valor.dump();
}

namespace {

bool verdadeiro(const Json& registro, const char* chave) {
  auto it = registro.find(chave);
  return it != registro.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

bool atendeFiltro(const Json& conversa, std::string_view etiqueta, OpcoesDoFiltro opcoes) {
  if (!conversa.is_object()) return false;
  if (!etiqueta.empty()) {
    auto it = conversa.find("etiquetas");
    bool tem = false;
    if (it != conversa.end() && it->is_array())
      for (const auto& e : *it)
        if (textoDoId(e) == etiqueta) {
          tem = true;
          break;
        }
    if (!tem) return false;
  }
  if (opcoes.atrasadas && !verdadeiro(conversa, "atrasada")) return false;
  if (opcoes.adiadas && !verdadeiro(conversa, "adiada")) return false;
  return true;
}

} // namespace zerezi::atendimento_modelos
