#include "core/mcp_eventos/relatorio_no_chat.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kFalhou = "Não consegui atualizar o relatório. Tente novamente.";

// Lower case without accents, so "Relatório" and "relatorio" read alike.
std::string normalizado(const std::string& texto) {
  gchar* nfd = g_utf8_normalize(texto.c_str(), static_cast<gssize>(texto.size()), G_NORMALIZE_NFD);
  if (!nfd) return base::minusculas(texto);
  std::string r;
  for (const gchar* p = nfd; *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c >= 0x300 && c <= 0x36F) continue;
    char buf[6];
    r.append(buf, static_cast<std::size_t>(g_unichar_to_utf8(c, buf)));
  }
  g_free(nfd);
  return base::minusculas(r);
}

bool temPalavra(const std::string& texto, std::initializer_list<const char*> palavras) {
  for (const char* p : palavras) {
    const std::string w(p);
    for (std::size_t i = texto.find(w); i != std::string::npos; i = texto.find(w, i + 1)) {
      const bool antes = i == 0 || !g_ascii_isalnum(texto[i - 1]);
      if (antes) return true;
    }
  }
  return false;
}

std::optional<std::string> acaoDe(const std::string& n) {
  if (!temPalavra(n, {"relatorio", "report"})) return std::nullopt;
  if (temPalavra(n, {"paus", "suspend"})) return "pausar";
  if (temPalavra(n, {"retom", "reativ", "resume", "retoma"})) return "retomar";
  if (temPalavra(n, {"remov", "apag", "exclu", "delet", "cancel"})) return "remover";
  if (temPalavra(n, {"agend", "crie", "criar", "cria ", "program", "schedul", "creat"})) return "criar";
  return std::nullopt;
}

// The name between double quotes, when the text gives one.
std::string nomeEntreAspas(const std::string& texto) {
  for (const auto& [abre, fecha] : {std::pair{"\"", "\""}, std::pair{"“", "”"}}) {
    const auto i = texto.find(abre);
    if (i == std::string::npos) continue;
    const auto inicio = i + std::string(abre).size();
    const auto f = texto.find(fecha, inicio);
    if (f != std::string::npos) return base::aparar(texto.substr(inicio, f - inicio));
  }
  return {};
}

} // namespace

ExecutorDeRelatorio& executorDeRelatorioNoChat() {
  static ExecutorDeRelatorio executor;
  return executor;
}

bool reconhecerPedidoLocalDeRelatorio(const std::string& texto) {
  if (!executorDeRelatorioNoChat()) return false;
  if (texto.find('?') != std::string::npos || texto.find("？") != std::string::npos) return false;
  return acaoDe(normalizado(texto)).has_value();
}

std::optional<RelatorioReconhecido> reconhecerRelatorioNoChat(const std::string& texto,
                                                              const std::optional<std::set<std::string>>& slugs,
                                                              const std::vector<ServidorMcp>& servidores) {
  if (!reconhecerPedidoLocalDeRelatorio(texto)) return std::nullopt;
  const std::string n = normalizado(texto);
  std::vector<const ServidorMcp*> candidatos;
  for (const auto& s : servidores) {
    if (!s.ligado || s.slugEfetivo() == Mcp::kSlugDaCasa) continue;
    if (slugs && !slugs->contains(s.slugEfetivo())) continue;
    candidatos.push_back(&s);
  }
  const ServidorMcp* escolhido = candidatos.size() == 1 ? candidatos.front() : nullptr;
  if (!escolhido) {
    for (const auto* s : candidatos) {
      const std::string nome = normalizado(base::aparar(s->nome));
      if (nome.empty() || n.find(nome) == std::string::npos) continue;
      if (escolhido) return std::nullopt; // two connections named: neither is meant for sure
      escolhido = s;
    }
  }
  if (!escolhido) return std::nullopt;
  PedidoDeRelatorioNoChat pedido{*acaoDe(n), nomeEntreAspas(texto), std::string()};
  if (pedido.acao == "criar") pedido.agenda = texto;
  return RelatorioReconhecido{std::move(pedido), *escolhido};
}

base::Tarefa<std::string> executarRelatorioNoChat(PedidoDeRelatorioNoChat pedido, ServidorMcp servidor,
                                                  std::string fuso) {
  auto executor = executorDeRelatorioNoChat();
  if (!executor) co_return t(kFalhou);
  try {
    auto r = executor(std::move(pedido), std::move(servidor), std::move(fuso));
    std::string resposta = co_await std::move(r);
    if (!base::aparar(resposta).empty()) co_return resposta;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[mcp-relatorio] %s", e.what());
  }
  co_return t(kFalhou);
}

std::string fusoDoAparelhoMcp() {
  GTimeZone* fuso = g_time_zone_new_local();
  std::string nome = g_time_zone_get_identifier(fuso);
  g_time_zone_unref(fuso);
  return nome;
}

} // namespace zerezi
