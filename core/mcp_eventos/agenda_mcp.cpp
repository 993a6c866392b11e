// The schedule language of scheduled reports: a short text in Portuguese,
// English or Japanese read into an AgendaDeRelatorio, and a schedule told
// back in the interface language.
#include <array>
#include <string_view>

#include <glib.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"

namespace zerezi {

namespace {

bool espacoDaAgenda(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The same set as espacoDaAgenda, for the patterns.
constexpr std::string_view kEspacoDaAgenda =
    R"([\u0009-\u000D\u001C-\u0020\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000])";

std::string aparadoDaAgenda(const std::string& texto) {
  const char* inicio = texto.c_str();
  const char* fim = inicio + texto.size();
  while (inicio < fim && espacoDaAgenda(g_utf8_get_char(inicio))) inicio = g_utf8_next_char(inicio);
  while (fim > inicio) {
    const char* antes = g_utf8_find_prev_char(inicio, fim);
    if (!antes || !espacoDaAgenda(g_utf8_get_char(antes))) break;
    fim = antes;
  }
  return std::string(inicio, fim);
}

// `forma` anchored whole, every \s standing for the schedule's white space.
base::Regex formaDaAgenda(std::string_view forma) {
  std::string p = "^(?:";
  for (std::size_t i = 0; i < forma.size(); ++i) {
    if (forma[i] == '\\' && i + 1 < forma.size() && forma[i + 1] == 's') {
      p += kEspacoDaAgenda;
      ++i;
    } else if (forma[i] == '\\' && i + 1 < forma.size()) {
      p += forma.substr(i, 2);
      ++i;
    } else {
      p += forma[i];
    }
  }
  p += ")$";
  return base::Regex(p);
}

constexpr std::string_view kHoraDaAgenda = R"((\d{1,2})(?:(?:h|:)(\d{2})?|\s*(am|pm))?)";

int numeroDaAgenda(const base::Correspondencia& c, std::size_t grupo, int senao) {
  const auto& g = c.grupo(grupo);
  return g && !g->texto.empty() ? std::stoi(g->texto) : senao;
}

// Hour, minutes and am/pm from the groups starting at `primeiro`; none when
// out of range.
std::optional<AgendaDeRelatorio> horaDaAgenda(const base::Correspondencia& c, std::size_t primeiro,
                                              AgendaDeRelatorio agenda) {
  int hora = numeroDaAgenda(c, primeiro, 0);
  const int minuto = numeroDaAgenda(c, primeiro + 1, 0);
  if (const auto& meio = c.grupo(primeiro + 2); meio && !meio->texto.empty()) {
    if (hora < 1 || hora > 12) return std::nullopt;
    hora = hora % 12 + (meio->texto == "pm" ? 12 : 0);
  }
  if (hora > 23 || minuto > 59) return std::nullopt;
  agenda.hora = hora;
  agenda.minuto = minuto;
  return agenda;
}

std::optional<int> diaDaSemanaPorNome(const std::string& palavra) {
  static constexpr std::array<std::pair<std::string_view, int>, 14> kDias{{{"segunda", 0},
                                                                           {"terca", 1},
                                                                           {"quarta", 2},
                                                                           {"quinta", 3},
                                                                           {"sexta", 4},
                                                                           {"sabado", 5},
                                                                           {"domingo", 6},
                                                                           {"monday", 0},
                                                                           {"tuesday", 1},
                                                                           {"wednesday", 2},
                                                                           {"thursday", 3},
                                                                           {"friday", 4},
                                                                           {"saturday", 5},
                                                                           {"sunday", 6}}};
  for (const auto& [nome, dia] : kDias)
    if (palavra == nome) return dia;
  return std::nullopt;
}

std::optional<AgendaDeRelatorio> agendaJaponesa(const base::Correspondencia& c) {
  AgendaDeRelatorio a;
  const std::string tipo = c.grupo(1)->texto;
  if (tipo == "毎日") {
    a.freq = "diaria";
  } else if (const auto& dia = c.grupo(2); dia && !dia->texto.empty()) {
    static constexpr std::string_view kOrdem = "月火水木金土日";
    a.freq = "semanal";
    a.diasSemana = {static_cast<int>(kOrdem.find(dia->texto) / dia->texto.size())};
  } else {
    a.freq = "mensal";
    a.diaMes = numeroDaAgenda(c, 3, 0);
    if (*a.diaMes < 1 || *a.diaMes > 31) return std::nullopt;
  }
  a.hora = numeroDaAgenda(c, 4, 0);
  a.minuto = numeroDaAgenda(c, 5, 0);
  if (a.hora > 23 || a.minuto > 59) return std::nullopt;
  return a;
}

} // namespace

std::string _normalizar(const std::string& texto) {
  const std::string baixo = base::minusculas(aparadoDaAgenda(base::utf8Leniente(texto)));
  const auto& tabela = normalizacoesDeAgendaMcp();
  std::string r;
  r.reserve(baixo.size());
  for (const char* p = baixo.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (auto it = tabela.find(static_cast<char32_t>(c)); it != tabela.end()) {
      r += it->second;
    } else {
      r.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
  }
  return r;
}

std::optional<AgendaDeRelatorio> interpretarAgenda(const std::string& texto) {
  static const base::Regex diaria =
      formaDaAgenda(std::string(R"((?:todo dia|todos os dias|every day)\s+(?:as\s+|at\s+)?)") +
                    std::string(kHoraDaAgenda));
  static const base::Regex semanal =
      formaDaAgenda(std::string(R"((?:toda|todo|every)\s+(\w+?)(?:-feira)?\s+(?:as\s+|at\s+)?)") +
                    std::string(kHoraDaAgenda));
  static const base::Regex mensal =
      formaDaAgenda(std::string(R"(dia (\d{1,2}) de cada mes\s+(?:as\s+)?)") + std::string(kHoraDaAgenda));
  static const base::Regex japonesa =
      formaDaAgenda(R"((毎日|毎週([月火水木金土日])曜(?:日)?|毎月(\d{1,2})日)\s*(\d{1,2})時(?:(\d{1,2})分?)?)");

  const std::string n = _normalizar(texto);
  if (auto c = diaria.buscar(n)) return horaDaAgenda(*c, 1, AgendaDeRelatorio{"diaria", {}, std::nullopt});
  if (auto c = semanal.buscar(n)) {
    // Any other word ("todo mês") is not a weekday: the later forms may still read it.
    if (auto dia = diaDaSemanaPorNome(c->grupo(1)->texto))
      return horaDaAgenda(*c, 2, AgendaDeRelatorio{"semanal", {*dia}, std::nullopt});
  }
  if (auto c = mensal.buscar(n)) {
    const int dia = numeroDaAgenda(*c, 1, 0);
    if (dia < 1 || dia > 31) return std::nullopt;
    return horaDaAgenda(*c, 2, AgendaDeRelatorio{"mensal", {}, dia});
  }
  if (auto c = japonesa.buscar(n)) return agendaJaponesa(*c);
  return std::nullopt;
}

std::string AgendaDeRelatorio::descrever(const std::string& idioma) const {
  static constexpr std::array<std::string_view, 7> kPt{"segunda", "terça", "quarta", "quinta",
                                                       "sexta",   "sábado", "domingo"};
  static constexpr std::array<std::string_view, 7> kEn{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
  static constexpr std::array<std::string_view, 7> kEs{"lunes",   "martes", "miércoles", "jueves",
                                                       "viernes", "sábado", "domingo"};
  static constexpr std::array<std::string_view, 7> kJa{"月曜日", "火曜日", "水曜日", "木曜日",
                                                       "金曜日", "土曜日", "日曜日"};
  const auto& nomes = idioma == "en" ? kEn : idioma == "es" ? kEs : idioma == "ja" ? kJa : kPt;
  const std::string t = *horarioDeEventoMcp(hora * 60 + minuto);
  std::string d;
  for (int dia : diasSemana) {
    if (!d.empty()) d += ", ";
    if (dia >= 0 && dia < 7) d += nomes[static_cast<std::size_t>(dia)];
  }
  const std::string n = std::to_string(diaMes.value_or(0));
  if (idioma == "en") {
    if (freq == "semanal") return "Every " + d + " at " + t;
    if (freq == "mensal") return "Day " + n + " of every month at " + t;
    return "Every day at " + t;
  }
  if (idioma == "es") {
    if (freq == "semanal") return "Cada " + d + " a las " + t;
    if (freq == "mensal") return "Día " + n + " de cada mes a las " + t;
    return "Cada día a las " + t;
  }
  if (idioma == "ja") {
    if (freq == "semanal") return "毎週" + d + " " + t;
    if (freq == "mensal") return "毎月" + n + "日 " + t;
    return "毎日 " + t;
  }
  if (freq == "semanal") return "Toda " + d + " às " + t;
  if (freq == "mensal") return "Dia " + n + " de cada mês às " + t;
  return "Todo dia às " + t;
}

} // namespace zerezi
