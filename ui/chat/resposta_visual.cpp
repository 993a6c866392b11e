#include "ui/chat/resposta_visual.hpp"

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

std::string rotuloDoDia(std::int64_t emMs, std::int64_t agoraMs) {
  static const char* const kMeses[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                       "jul", "ago", "set", "out", "nov", "dez"};
  std::tm em = diaLocal(emMs), agora = diaLocal(agoraMs);
  // Whole calendar days between the two dates, whatever the clock times.
  std::tm a{}, b{};
  a.tm_year = em.tm_year, a.tm_mon = em.tm_mon, a.tm_mday = em.tm_mday, a.tm_hour = 12;
  b.tm_year = agora.tm_year, b.tm_mon = agora.tm_mon, b.tm_mday = agora.tm_mday, b.tm_hour = 12;
  const long dias = static_cast<long>(std::difftime(timegm(&b), timegm(&a)) / 86400);
  if (dias == 0) return "Hoje";
  if (dias == 1) return "Ontem";
  std::string r = std::to_string(em.tm_mday) + " de " + kMeses[em.tm_mon];
  if (em.tm_year != agora.tm_year) r += " de " + std::to_string(em.tm_year + 1900);
  return r;
}

std::string assinaturaDaMensagem(const Message& atual, const Message* anterior, bool continua, bool fecha,
                                 const std::optional<std::string>& textoDaResposta,
                                 const AparenciaDaConversa& aparencia) {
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
