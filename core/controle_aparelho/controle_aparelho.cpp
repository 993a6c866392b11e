#include "core/controle_aparelho/controle_aparelho.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

ControleAparelho& ControleAparelho::instance() {
  static ControleAparelho c;
  return c;
}

void ControleAparelho::usarLadoNativo(LadoNativo lado, bool disponivel) {
  lado_ = std::move(lado);
  disponivel_ = disponivel;
}

void ControleAparelho::esquecerLadoNativo() {
  lado_ = {};
  disponivel_ = false;
}

nlohmann::json ControleAparelho::_mapa(const nlohmann::json& resposta) {
  if (!resposta.is_object()) return nlohmann::json::object();
  return resposta;
}

base::Tarefa<nlohmann::json> ControleAparelho::chamar(std::string metodo, nlohmann::json argumento) {
  if (!lado_) throw std::runtime_error("A integração nativa de controle não foi carregada.");
  // Copied: a side installed again meanwhile must not pull this call's from under it.
  LadoNativo lado = lado_;
  std::optional<std::string> recusa;
  nlohmann::json resposta;
  try {
    auto chamada = lado(metodo, std::move(argumento));
    resposta = co_await std::move(chamada);
  } catch (const ErroDaPlataforma& e) {
    recusa = e.mensagem().value_or("");
    if (recusa->empty())
      recusa = metodo == "agir" ? "A ação foi recusada pelo aparelho." : "Controle do aparelho indisponível.";
  }
  if (recusa) throw std::runtime_error(*recusa);
  co_return _mapa(resposta);
}

base::Tarefa<nlohmann::json> ControleAparelho::observar() {
  auto c = chamar("observar", nullptr);
  nlohmann::json r = co_await std::move(c);
  co_return r;
}

base::Tarefa<nlohmann::json> ControleAparelho::agir(std::string acao, nlohmann::json argumentos) {
  nlohmann::json copia = argumentos.is_object() ? std::move(argumentos) : nlohmann::json::object();
  copia["acao"] = std::move(acao);
  auto c = chamar("agir", std::move(copia));
  nlohmann::json r = co_await std::move(c);
  co_return r;
}

} // namespace zerezi
