#include "ui/mensagem/resposta_visual.hpp"

#include <glib.h>

#include <ctime>
#include <functional>

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/message.hpp"

namespace zerezi::chat_page {

namespace {

std::tm diaLocal(std::int64_t ms) {
  const std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

bool mesmoDia(std::int64_t a, std::int64_t b) {
  const std::tm x = diaLocal(a), y = diaLocal(b);
  return x.tm_year == y.tm_year && x.tm_mon == y.tm_mon && x.tm_mday == y.tm_mday;
}

bool interrompida(const Message& m) { return m.status == "failed" || m.status == "blocked" || m.status == "cancelled"; }

std::string hash(const std::string& s) { return std::to_string(std::hash<std::string>{}(s)); }

} // namespace

bool continuaRespostaVisual(const Message* anterior, const Message& atual) {
  if (!anterior) return false;
  if (anterior->role != "assistant" || atual.role != "assistant") return false;
  if (interrompida(*anterior) || interrompida(atual)) return false;
  if (!anterior->model.empty() && !atual.model.empty() && anterior->model != atual.model) return false;
  return mesmoDia(anterior->createdAt, atual.createdAt);
}

std::string textoDaRespostaVisual(const std::vector<Message>& mensagens, std::size_t indice) {
  if (indice >= mensagens.size()) return {};
  std::size_t inicio = indice;
  while (inicio > 0 && continuaRespostaVisual(&mensagens[inicio - 1], mensagens[inicio])) --inicio;
  std::string r;
  for (std::size_t i = inicio; i <= indice; ++i) {
    const std::string t = mensagens[i].text();
    if (t.empty()) continue;
    if (!r.empty()) r += "\n\n";
    r += t;
  }
  return r;
}

bool mudouDeDia(const Message* anterior, const Message& atual) {
  return !anterior || !mesmoDia(anterior->createdAt, atual.createdAt);
}

bool acaoEhEdicaoDeArquivo(const AcaoDaIa& acao) {
  const std::string& d = acao.diferenca();
  if (d.find_first_not_of(" \t\r\n") == std::string::npos) return false;
  const std::string& f = acao.ferramenta();
  return f == "escrever_arquivo" || f == "editar_arquivo" || f == "aplicar_patch" || f == "remover_arquivo";
}

std::string rotuloDoDia(std::int64_t emMs, std::int64_t agoraMs, GTimeZone* fuso) {
  static const char* const kMeses[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                       "jul", "ago", "set", "out", "nov", "dez"};
  GTimeZone* zona = fuso ? g_time_zone_ref(fuso) : g_time_zone_new_local();
  // The calendar date of an instant in the zone; seconds rounded down, also before 1970.
  auto data = [zona](std::int64_t ms) {
    const std::int64_t s = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    GDateTime* utc = g_date_time_new_from_unix_utc(s);
    GDateTime* ali = utc ? g_date_time_to_timezone(utc, zona) : nullptr;
    GDate d;
    g_date_clear(&d, 1);
    if (ali) {
      int ano = 0, mes = 0, dia = 0;
      g_date_time_get_ymd(ali, &ano, &mes, &dia);
      g_date_set_dmy(&d, static_cast<GDateDay>(dia), static_cast<GDateMonth>(mes), static_cast<GDateYear>(ano));
      g_date_time_unref(ali);
    }
    if (utc) g_date_time_unref(utc);
    return d;
  };
  GDate em = data(emMs), agora = data(agoraMs);
  g_time_zone_unref(zona);
  if (!g_date_valid(&em) || !g_date_valid(&agora)) return {};
  const int dias = g_date_days_between(&em, &agora);
  if (dias == 0) return "Hoje";
  if (dias == 1) return "Ontem";
  std::string r = std::to_string(g_date_get_day(&em)) + " de " + kMeses[g_date_get_month(&em) - 1];
  if (g_date_get_year(&em) != g_date_get_year(&agora)) r += " de " + std::to_string(g_date_get_year(&em));
  return r;
}

std::string assinaturaDaMensagem(const Message& atual, const Message* anterior, LugarNaResposta lugar,
                                 const std::optional<std::string>& textoDaResposta,
                                 const AparenciaDaConversa& aparencia) {
  const auto [continua, fecha] = lugar;
  std::string s = atual.id();
  s += '|' + atual.status;
  s += '|' + std::to_string(atual.text().size());
  s += '|' + std::to_string(atual.updatedAt);
  s += '|' + atual.avaliacaoResposta() + ':' + atual.motivoAvaliacaoResposta();
  s += '|';
  for (std::size_t i = 0; i < atual.acoes.size(); ++i) {
    const auto& a = atual.acoes[i];
    if (i) s += ',';
    s += (a.aposTexto() ? std::to_string(*a.aposTexto()) : std::string()) + ':' + (a.ok() ? "1" : "0") + ':' +
         hash(a.rotulo());
  }
  s += std::string("|") + (continua ? "1" : "0") + '|' + (fecha ? "1" : "0");
  s += '|' + (textoDaResposta ? hash(*textoDaResposta) : std::string());
  const auto autor = atual.autor();
  s += '|' + (anterior ? anterior->id() : std::string()) + ':' +
       (anterior && anterior->autor() ? anterior->autor()->id() : std::string()) + ':' +
       (autor ? autor->id() : std::string());
  s += '|' + aparencia.densidade + '|' + aparencia.estiloDosLinks + '|' +
       (aparencia.mostrarCartoesDeFontes ? "1" : "0") + '|' + aparencia.tamanhoDosCartoesDeFontes;
  return s;
}

} // namespace zerezi::chat_page
