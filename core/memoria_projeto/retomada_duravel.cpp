#include "core/memoria_projeto/retomada_duravel.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi::retomada_duravel {
namespace {

std::string rotuloDe(const nlohmann::ordered_json& entrada) {
  for (const char* chave : {"rotulo", "ferramenta"}) {
    if (base::campo::membro(entrada, chave)) return base::campo::formaDeTexto(entrada, chave);
  }
  return "";
}

} // namespace

std::string descreverPontoSeguro(const nlohmann::ordered_json& execucao) {
  const nlohmann::ordered_json* diario = nullptr;
  if (execucao.is_object()) {
    auto it = execucao.find("diario");
    if (it != execucao.end() && it->is_array()) diario = &*it;
  }
  if (diario) {
    for (auto it = diario->rbegin(); it != diario->rend(); ++it) {
      if (it->is_object() && base::campo::formaDeTexto(*it, "estado", "incerta") == "incerta")
        return "A última ação (" + rotuloDe(*it) +
               ") não confirmou o resultado. A retomada vai primeiro conferir o estado atual e não repetirá essa "
               "mesma chamada.";
    }
    for (auto it = diario->rbegin(); it != diario->rend(); ++it) {
      if (!it->is_object()) continue;
      const std::string e = base::campo::formaDeTexto(*it, "estado", "incerta");
      auto ok = it->find("ok");
      if ((e == "concluida" || e == "falhou") && ok != it->end() && ok->is_boolean() && ok->get<bool>())
        return "Último ponto confirmado: " + rotuloDe(*it) + ". A retomada continua depois dele.";
    }
  }
  return "Nenhuma ferramenta confirmou resultado. A retomada reavalia a tarefa desde o estado atual do projeto.";
}

bool prepararInterrupcao(Message& mensagem, std::int64_t agora) {
  if (mensagem.role != "assistant" || mensagem.status != "streaming") return false;
  mensagem.status = "blocked";
  mensagem.error = kErroDeInterrupcao;
  mensagem.updatedAt = agora;
  if (!mensagem.execucao) return true;

  nlohmann::ordered_json j = mensagem.execucao->toJson();
  if (auto it = j.find("diario"); it != j.end() && it->is_array()) {
    for (auto& entrada : *it) {
      if (!entrada.is_object() || base::campo::formaDeTexto(entrada, "estado", "incerta") != "iniciada") continue;
      entrada["estado"] = "incerta";
      entrada["concluiu_em"] = agora;
    }
  }
  const std::string ponto = descreverPontoSeguro(j);
  j["etapa"] = "interrompida";
  j["retomada_disponivel"] = true;
  j["ponto_seguro"] = ponto;
  j["pendencias"] = nlohmann::ordered_json::array({ponto});
  j["atualizada_em"] = agora;
  if (auto lida = ExecucaoDaTarefa::fromJson(j.dump())) mensagem.execucao = std::move(*lida);
  return true;
}

std::string assinaturaDuravel(const PedidoFerramenta& pedido) {
  // nlohmann::json keeps its keys sorted, at every depth.
  const nlohmann::json ordenado = nlohmann::json::parse(pedido.argumentos.json().dump());
  const std::string texto = pedido.nome + ":" + ordenado.dump();
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()),
                                           texto.size());
  std::string r(hex);
  g_free(hex);
  return r;
}

} // namespace zerezi::retomada_duravel
