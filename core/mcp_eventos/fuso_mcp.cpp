// The device's time zone as an IANA name, the one the account service runs
// scheduled reports in. GLib's own zone identifier is not used: it answers
// "Local" or a file path on systems that only link /etc/localtime.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <glib.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"

namespace zerezi {

namespace {

std::optional<std::string> fusoDoLink(const std::string& localtime) {
  std::error_code erro;
  const auto destino = std::filesystem::canonical(localtime, erro);
  if (erro) return std::nullopt;
  const std::string caminho = destino.string();
  const auto i = caminho.find("/zoneinfo/");
  if (i == std::string::npos) return std::nullopt;
  return caminho.substr(i + std::string_view("/zoneinfo/").size());
}

std::optional<std::string> fusoDoArquivo(const std::string& timezone) {
  std::error_code erro;
  if (!std::filesystem::exists(timezone, erro)) return std::nullopt;
  std::ifstream arquivo(timezone, std::ios::binary);
  if (!arquivo) throw std::runtime_error("Não foi possível ler " + timezone + ".");
  std::ostringstream conteudo;
  conteudo << arquivo.rdbuf();
  if (arquivo.bad()) throw std::runtime_error("Não foi possível ler " + timezone + ".");
  return base::aparar(conteudo.str());
}

int deslocamentoAgoraEmMinutos() {
  GDateTime* agora = g_date_time_new_now_local();
  const auto micros = g_date_time_get_utc_offset(agora);
  g_date_time_unref(agora);
  return static_cast<int>(micros / G_TIME_SPAN_MINUTE);
}

std::string fusoDoAparelhoAgora(const LugaresDoFusoMcp& lugares) {
  auto candidato = fusoDoLink(lugares.localtime);
  if (!candidato) candidato = fusoDoArquivo(lugares.timezone);
  static const base::Regex area(R"(^(?:[A-Za-z_+-]+/)+[A-Za-z0-9_+/-]+$)");
  static const base::Regex universal(R"(^(?:UTC|GMT)$)");
  if (candidato && (area.testar(*candidato) || universal.testar(*candidato))) return *candidato;
  return fusoPorDeslocamentoMcp(deslocamentoAgoraEmMinutos());
}

} // namespace

std::string fusoPorDeslocamentoMcp(int minutos) {
  if (minutos == 0 || minutos % 60 != 0) return "UTC";
  const int horas = minutos / 60;
  if (horas < -12 || horas > 14) return "UTC";
  // The Etc zones carry the sign the POSIX way: east of UTC is negative.
  return horas > 0 ? "Etc/GMT-" + std::to_string(horas) : "Etc/GMT+" + std::to_string(-horas);
}

base::Tarefa<std::string> fusoDoAparelhoMcp(LugaresDoFusoMcp lugares) {
  // Built apart from the wait: GCC 12 destroys a lambda made inside co_await twice.
  auto ler = [lugares] { return fusoDoAparelhoAgora(lugares); };
  auto trabalho = base::emTrabalhador(std::move(ler));
  co_return co_await std::move(trabalho);
}

} // namespace zerezi
