#include "app/chat/fila/fila_do_chat.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/estado/familias/filas_do_estado.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fila_do_chat {

int alturaDaLista(std::size_t prompts, bool folha) {
  const long long altura = static_cast<long long>(prompts) * kAlturaPorPrompt;
  return static_cast<int>(std::min<long long>(altura, folha ? kAlturaMaxNaFolha : kAlturaMaxNaLinha));
}

std::size_t destinoDoArrasto(std::size_t de, std::size_t novo) { return novo > de ? novo + 1 : novo; }

std::string textoDoCabecalho(std::size_t prompts, std::size_t limite, bool pausada) {
  std::string s = std::to_string(prompts) + "/" + std::to_string(limite) + " " + t("na fila");
  if (pausada) s += std::string(" · ") + t("Em pausa");
  return s;
}

long long minutosRestantes(std::chrono::milliseconds restante) {
  const long long segundos = std::chrono::duration_cast<std::chrono::seconds>(restante).count();
  return std::max<long long>((std::max<long long>(segundos, 0) + 59) / 60, 1);
}

std::string textoDaPrevisao(const std::optional<PrevisaoDaFila>& previsao, std::chrono::system_clock::time_point agora) {
  if (!previsao) return t("Estimativa indisponível");
  const std::time_t fim = std::chrono::system_clock::to_time_t(previsao->terminaEm(agora));
  std::tm local{};
  localtime_r(&fim, &local);
  char hora[8];
  std::snprintf(hora, sizeof hora, "%02d:%02d", local.tm_hour, local.tm_min);
  return std::string(t("Estimativa")) + ": ≈ " + std::to_string(minutosRestantes(previsao->restante)) + " " +
         t("min") + " · " + t("termina") + " ~" + hora;
}

std::string rotuloDaPosicao(std::size_t posicao) {
  if (posicao <= 1) return t("Próxima na fila");
  return std::string(t("Na fila")) + " · " + std::to_string(posicao);
}

std::string rotuloDeOrientar(bool compartilhada) { return t(compartilhada ? "Rodar agora" : "Orientar"); }

std::vector<EntradaDoMenuDaFila> entradasDoMenuDaFila(FilaNoMenu fila) {
  const auto [compartilhada, desativada] = fila;
  std::vector<EntradaDoMenuDaFila> e;
  e.push_back({"document-edit-symbolic", false, t("Editar mensagem"), "editar"});
  if (!compartilhada) e.push_back({"view-dual-symbolic", false, t("Abrir no chat lateral"), "lateral"});
  if (desativada) {
    e.push_back({"media-playback-start-symbolic", false, t("Ativar fila"), "alternar"});
  } else {
    e.push_back({"media-playback-pause-symbolic", false, t("Desativar fila"), "alternar"});
  }
  e.push_back({"go-down-symbolic", false, t("Mover para baixo"), "baixo"});
  e.push_back({"user-trash-symbolic", true, t("Cancelar mensagem"), "cancelar"});
  return e;
}

} // namespace fila_do_chat

std::size_t posicaoNaFila(const AppState& estado, const Message& mensagem) {
  return filasDoEstado(estado).posicaoNaFila(mensagem);
}

std::optional<std::size_t> limiteCompartilhadoDaFila(const AppState& estado, const std::string& id) {
  const auto remota = filasDoEstado(estado).filaCompartilhadaDe(id);
  if (!remota || remota->limite() <= 0) return std::nullopt;
  return static_cast<std::size_t>(remota->limite());
}

std::size_t limiteDaFila(const AppState& estado, const std::string& id) {
  return limiteCompartilhadoDaFila(estado, id).value_or(filasDoEstado(estado).filaMaxima);
}

bool temFilaCompartilhada(const AppState& estado, const std::string& id) {
  return filasDoEstado(estado).filaCompartilhadaDe(id) != nullptr;
}

std::string rotuloPrevisaoDaFila(AppState& estado, const std::string& id, const std::optional<std::string>& item) {
  return fila_do_chat::textoDaPrevisao(filasDoEstado(estado).previsaoDaFila(id, item),
                                       std::chrono::system_clock::now());
}

} // namespace zerezi
