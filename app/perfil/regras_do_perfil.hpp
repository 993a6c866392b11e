#pragma once
// What the profile page shows, as plain functions of what it read: masked
// key, usage bars, activity summary, relative times and the tiles' subtitles.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct ZuAccount;

namespace perfil {

inline constexpr std::uint32_t kTurquesa = 0x2DD4BF;

// The key as drawn while hidden: 7 leading and 4 trailing code points
// around 12 bullets, or the bullets alone for a key under 12.
std::string chaveMascarada(const std::string& chave);

struct Barra {
  double fracao = 0;  // 0..1
  int porcento = 0;   // rounded, halves away from zero
  bool alta = false;  // 80 % or more
};
Barra barraDeUso(std::int64_t usado, std::int64_t limite);

// "12min", "1h 1min"; a missing or odd `segundos_online` counts as 0.
std::string tempoOnline(const nlohmann::json& atividade);
// The text of `membro` of the first `maximo` entries of the list `lista`
// that are objects; a missing or odd list gives none.
std::vector<std::string> nomesDaAtividade(const nlohmann::json& atividade, const char* lista, const char* membro,
                                          std::size_t maximo);
std::string juntar(const std::vector<std::string>& partes, const std::string& separador);

// "nunca", "agora", "há 5 min", "há 3 h", else "dd/mm hh:mm" in local time.
std::string quando(std::int64_t ms, std::int64_t agoraMs);

std::string subtituloDosAparelhos(std::optional<std::int64_t> total);
std::string subtituloDaMemoria(bool ativa, std::int64_t lembrancas);
std::string subtituloDosProvedores(std::size_t provedores);
// `aoVivo`: the account's events are connected.
struct TempoReal {
  bool ligado = false;
  bool aoVivo = false;
};
std::string subtituloDoTempoReal(TempoReal tempoReal);
// The running sync's one line: downloads first, then pages examined.
std::string progressoDaSync(int baixadas, int conferidas, int aConferir);
// The notice after "Sincronizar agora".
std::string avisoDaSync(int baixadas);

// An account label's colour (0xRRGGBB) from "#rrggbb" or "rrggbb"; teal otherwise.
std::uint32_t corDoRotulo(const std::string& cor);
// What the account watcher compares: owner key, "|", whether an account is loaded.
std::string marcadorDaConta(const std::string& dono, bool carregada);
// The header's name: the account's, else the local name, else "Você".
std::string nomeExibido(const ZuAccount* conta, const std::string& nomeLocal);
// `plan_label` of the account, else its plan.
std::string rotuloDoPlano(const ZuAccount& conta);
// The e-mail connected to Google Workspace from the state answer, or none.
std::optional<std::string> emailDoGoogle(const nlohmann::json& estado);

} // namespace perfil
} // namespace zerezi
