#include "equipe/telas/tarefas_da_equipe.hpp"

#include <cstdint>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

const EstadoDaTarefa kEstadosDaTarefa[4] = {
    {"aberta", "Aberta", "radio-symbolic"},
    {"fazendo", "Fazendo", "task-due-symbolic"},
    {"feita", "Feita", "emblem-ok-symbolic"},
    {"cancelada", "Cancelada", "radio-symbolic"},
};

const EstadoDaTarefa& estadoDaTarefa(std::string_view estado) {
  for (const EstadoDaTarefa& e : kEstadosDaTarefa)
    if (estado == e.estado) return e;
  return kEstadosDaTarefa[0];
}

std::string textoDoCampoDaEquipe(const nlohmann::json& objeto, const char* chave) {
  if (!objeto.is_object()) return {};
  auto it = objeto.find(chave);
  if (it == objeto.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    // A whole number sent as a float still reads as its integer text.
    if (v > -1e15 && v < 1e15 && v == static_cast<double>(static_cast<std::int64_t>(v)))
      return std::to_string(static_cast<std::int64_t>(v));
    return it->dump();
  }
  return {};
}

std::string linhaDaTarefa(const nlohmann::json& tarefa) {
  std::string quem = textoDoCampoDaEquipe(tarefa, "responsavel_nome");
  if (quem.empty()) quem = t("sem responsável");
  return std::string(t(estadoDaTarefa(textoDoCampoDaEquipe(tarefa, "estado")).rotulo)) + " · " + quem;
}

std::optional<nlohmann::json> corpoDaNovaTarefa(std::string_view titulo, const std::string& responsavelId) {
  std::string limpo = base::aparar(titulo);
  if (limpo.empty()) return std::nullopt;
  nlohmann::json corpo{{"titulo", std::move(limpo)}};
  if (!responsavelId.empty()) corpo["responsavel_id"] = responsavelId;
  return corpo;
}

nlohmann::json corpoDaMemoria(const std::string& id, const std::string& pergunta, const std::string& resposta) {
  nlohmann::json corpo = nlohmann::json::object();
  if (!id.empty()) corpo["id"] = id;
  corpo["pergunta"] = pergunta;
  corpo["resposta"] = resposta;
  return corpo;
}

bool podeEditarMemoria(const nlohmann::json& resposta) {
  if (!resposta.is_object()) return false;
  auto it = resposta.find("pode_editar");
  return it != resposta.end() && it->is_boolean() && it->get<bool>();
}

std::vector<nlohmann::json> objetosDoData(const nlohmann::json& resposta) {
  std::vector<nlohmann::json> r;
  if (!resposta.is_object()) return r;
  auto d = resposta.find("data");
  if (d == resposta.end() || !d->is_array()) return r;
  for (const auto& x : *d)
    if (x.is_object()) r.push_back(x);
  return r;
}

} // namespace zerezi
