#include "app/chat/fila_do_chat.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/estado/app_state.hpp"
#include "core/filas/previsao_da_fila.hpp"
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

} // namespace fila_do_chat

std::string rotuloPrevisaoDaFila(AppState& estado, const std::string& id, const std::optional<std::string>& item) {
  return fila_do_chat::textoDaPrevisao(estado.previsaoDaFila(id, item), std::chrono::system_clock::now());
}

} // namespace zerezi
