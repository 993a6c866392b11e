#include "core/cerebro/cerebro.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/cerebro/pedido_ao_modelo.hpp"
#include "core/cerebro/titulo_automatico.hpp"
#include "core/resumo_continuidade/resumo_continuidade.hpp"
#include "data/banco/db.hpp"
#include "data/registros/memoria.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// The last turns a compaction keeps as they are, and the fewest live turns
// worth summarising at all.
constexpr std::size_t kMantidas = 6;
constexpr std::size_t kMinimoParaResumir = 8;
constexpr std::size_t kTranscricaoDasMemorias = 12000;
constexpr std::size_t kMemoriasPorVez = 10;
constexpr std::size_t kMemoriaMaxima = 300;
constexpr std::size_t kMemoriasNoPrompt = 40;

const char* const kSistemaDasMemorias =
    "Você extrai da conversa fatos duradouros sobre a pessoa (nome, preferências, trabalho, projetos, jeito de "
    "responder que ela pediu). Ignore o que for passageiro e o que já é conhecido. Responda só com uma lista JSON "
    "de textos curtos, em terceira pessoa; [] quando não houver nada novo.";

std::string novoId() {
  gchar* u = g_uuid_string_random();
  std::string id(u);
  g_free(u);
  return id;
}

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

bool viva(const Message& m) { return !m.compacted && m.role != "summary"; }

} // namespace

std::int64_t estimarTokens(std::string_view texto) {
  const std::size_t n = base::comprimentoUtf16(texto);
  if (n == 0) return 0;
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(n) / 3.4));
}

bool Cerebro::precisaCompactar(const std::vector<Message>& mensagens, std::int64_t janela, bool autoResumo,
                               std::int64_t limite, std::int64_t total) {
  if (!autoResumo) return false;
  std::int64_t vivas = 0;
  std::int64_t tokens = 0;
  for (const auto& m : mensagens) {
    if (!viva(m)) continue;
    ++vivas;
    tokens += estimarTokens(m.text());
  }
  if (vivas <= 7) return false;
  // 0.85 of the window, in whole numbers: 20 × total ≥ 17 × window.
  if (janela > 0 && static_cast<long double>(total) * 20 >= static_cast<long double>(janela) * 17) return true;
  return limite < tokens;
}

base::Tarefa<std::optional<Message>> Cerebro::compactar(Db& db, std::string conta, std::string chave,
                                                        Conversation conversa, std::vector<Message> mensagens,
                                                        std::string modelo, ProviderProfile perfil,
                                                        std::function<bool()> identidadeValida) {
  std::vector<Message> turnos;
  std::string anterior;
  for (const auto& m : mensagens) {
    if (m.conversationId != conversa.id()) continue;
    if (m.role == "summary" && !m.compacted && !base::aparar(m.text()).empty()) anterior = m.text();
    if ((m.role == "user" || m.role == "assistant") && !m.compacted) turnos.push_back(m);
  }
  std::stable_sort(turnos.begin(), turnos.end(),
                   [](const Message& a, const Message& b) { return a.createdAt < b.createdAt; });
  if (turnos.size() < kMinimoParaResumir) co_return std::nullopt;
  turnos.erase(turnos.end() - static_cast<std::ptrdiff_t>(kMantidas), turnos.end());

  // The summary is the portable continuity text a coding project keeps too,
  // in the interface language.
  const std::string idioma = Idioma::atual();
  auto pedir = pedirAoModelo(std::move(chave), std::move(perfil), std::move(modelo),
                             ResumoContinuidade::instrucao(idioma), ResumoContinuidade::transcricao(turnos, anterior));
  const std::string resposta = co_await std::move(pedir);
  const std::optional<std::string> formatado = ResumoContinuidade::formatar(resposta, idioma);
  if (!formatado) co_return std::nullopt;
  const std::string& texto = *formatado;
  if (identidadeValida && !identidadeValida()) co_return std::nullopt;

  Message resumo(novoId(), conversa.id(), "summary", {ContentPart::text(texto)}, turnos.back().createdAt + 1,
                 agoraMs());
  std::vector<std::string> ids;
  std::map<std::string, std::int64_t> revisoes;
  for (const auto& m : turnos) {
    ids.push_back(m.id());
    revisoes[m.id()] = m.updatedAt;
  }
  auto gravar = db.salvarCompactacao(std::move(conta), std::move(ids), resumo, std::move(revisoes),
                                     std::move(identidadeValida));
  co_await std::move(gravar);
  co_return resumo;
}

std::vector<std::string> Cerebro::lerMemorias(const std::string& bruto) {
  std::vector<std::string> candidatas;
  const auto abre = bruto.find('[');
  const auto fecha = bruto.rfind(']');
  bool lido = false;
  if (abre != std::string::npos && fecha != std::string::npos && fecha > abre) {
    auto j = nlohmann::json::parse(bruto.substr(abre, fecha - abre + 1), nullptr, false);
    if (j.is_array()) {
      lido = true;
      for (const auto& v : j) {
        if (v.is_string()) candidatas.push_back(v.get<std::string>());
      }
    }
  }
  if (!lido) {
    std::string linha;
    for (char c : bruto + "\n") {
      if (c != '\n') {
        linha += c;
        continue;
      }
      std::string s = base::aparar(linha);
      while (!s.empty() && (s[0] == '-' || s[0] == '*')) s = base::aparar(s.substr(1));
      if (!s.empty()) candidatas.push_back(s);
      linha.clear();
    }
  }
  std::vector<std::string> r;
  std::set<std::string> vistas;
  for (auto& c : candidatas) {
    std::string s = base::aparar(base::cortarUtf16(base::aparar(c), kMemoriaMaxima));
    if (s.empty() || !vistas.insert(base::minusculas(s)).second) continue;
    r.push_back(std::move(s));
    if (r.size() >= kMemoriasPorVez) break;
  }
  return r;
}

base::Tarefa<std::int64_t> Cerebro::extrair(Db& db, std::string conta, std::string chave,
                                            std::vector<Message> mensagens, std::string modelo, std::string titulo,
                                            ProviderProfile perfil) {
  std::vector<Message> turnos;
  for (const auto& m : mensagens) {
    if ((m.role == "user" || m.role == "assistant") && m.status != "queued" && m.status != "streaming") {
      turnos.push_back(m);
    }
  }
  const std::string texto = TituloAutomatico::transcricao(turnos, kTranscricaoDasMemorias);
  if (base::comprimentoUtf16(base::aparar(texto)) < 40) co_return 0;
  auto listar = db.listMemorias(conta);
  const std::vector<Memoria> conhecidas = co_await std::move(listar);
  std::set<std::string> jaSabidas;
  std::string pedido = "Conversa:\n" + texto;
  if (!conhecidas.empty()) pedido += "\n\nJá conhecido:";
  for (const auto& m : conhecidas) {
    jaSabidas.insert(base::minusculas(base::aparar(m.texto)));
    pedido += "\n- " + m.texto;
  }
  auto pedir = pedirAoModelo(std::move(chave), std::move(perfil), std::move(modelo), kSistemaDasMemorias,
                             std::move(pedido));
  const std::string bruto = co_await std::move(pedir);
  std::int64_t novas = 0;
  for (auto& nova : lerMemorias(bruto)) {
    if (jaSabidas.contains(base::minusculas(nova))) continue;
    Memoria m(novoId(), nova);
    m.conta = conta;
    m.origem = titulo;
    m.automatica = true;
    m.createdAt = m.updatedAt = agoraMs();
    auto gravar = db.upsertMemoria(std::move(m));
    co_await std::move(gravar);
    ++novas;
  }
  co_return novas;
}

base::Tarefa<std::string> Cerebro::blocoDeMemoria(Db& db, std::string conta, bool memoriaAtiva) {
  if (!memoriaAtiva) co_return std::string();
  auto listar = db.listMemorias(std::move(conta), true);
  const std::vector<Memoria> memorias = co_await std::move(listar);
  if (memorias.empty()) co_return std::string();
  std::string r = "O que você já sabe sobre esta pessoa (memória privada da conta, com cache neste aparelho):";
  for (std::size_t i = 0; i < memorias.size() && i < kMemoriasNoPrompt; ++i) r += "\n- " + memorias[i].texto;
  r += "\nUse isso só quando for útil. Não recite a lista nem diga que tem memória.";
  co_return r;
}

} // namespace zerezi
