#include "core/mcp_eventos/relatorio_no_chat.hpp"

#include <glib.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kRelatorioFalhou = "Não consegui atualizar o relatório. Tente novamente.";

std::string comMarcador(std::string texto, const std::string& marcador, const std::string& valor) {
  if (auto i = texto.find(marcador); i != std::string::npos) texto.replace(i, marcador.size(), valor);
  return texto;
}

// At most `n` code points from the start.
std::string primeirosCaracteres(const std::string& texto, long n) {
  const char* p = texto.c_str();
  const char* fim = p + texto.size();
  for (long i = 0; i < n && p < fim; ++i) p = g_utf8_next_char(p);
  return std::string(texto.c_str(), p);
}

std::string comInicialMinuscula(const std::string& texto) {
  if (texto.empty()) return texto;
  const char* segundo = g_utf8_next_char(texto.c_str());
  char buf[8];
  const int n = g_unichar_to_utf8(g_unichar_tolower(g_utf8_get_char(texto.c_str())), buf);
  return std::string(buf, static_cast<std::size_t>(n)) + std::string(segundo);
}

std::optional<PedidoDeRelatorioNoChat> gestaoDoRelatorio(const std::string& digitado, const std::string& n) {
  static const base::Regex gestao(R"(^(pausa|pause|retoma|retome|resume|remove|remova|cancela|cancele|cancel) )"
                                  R"((?:o |the )?(?:relatorio|report) (.+)$)");
  static const base::Regex nomeDigitado(R"(^(?:pausa|pause|retoma|retome|resume|remove|remova|cancela|cancele|cancel) )"
                                        R"((?:o |the )?(?:relat[oó]rio|report) (.+)$)",
                                        base::OpcoesDeRegex{.ignorarCaixa = true});
  const auto c = gestao.buscar(n);
  if (!c) return std::nullopt;
  const std::string verbo = c->grupo(1)->texto;
  const std::string acao = verbo.starts_with("paus")                       ? "pausar"
                           : verbo.starts_with("retom") || verbo == "resume" ? "retomar"
                                                                             : "remover";
  // The name keeps the person's own letters; a text only the folding made
  // readable names nothing for sure.
  const auto d = nomeDigitado.buscar(digitado);
  if (!d) return std::nullopt;
  return PedidoDeRelatorioNoChat{acao, d->grupo(1)->texto, std::nullopt};
}

std::optional<PedidoDeRelatorioNoChat> criacaoDoRelatorio(const std::string& digitado, const std::string& n) {
  static const base::Regex comeco(R"(^(?:(?:programa|programe|agenda|agende) (?:um )?relatorio)"
                                  R"(|me (?:manda|mande|envia|envie)|(?:schedule|create) (?:a )?report|send me)\s+)");
  static const base::Regex ligacao(R"(^\s*(?:(?:com|with)\s+)?)", base::OpcoesDeRegex{.ignorarCaixa = true});
  const auto c = comeco.buscar(n);
  if (!c) return std::nullopt;
  // The folding keeps one UTF-16 unit per unit of the typed text, so the
  // place found in the folded text is the same place in the typed one.
  const std::size_t unidades = base::comprimentoUtf16(std::string_view(n).substr(0, c->fim()));
  const std::string r = base::aparar(std::string_view(digitado).substr(base::cortarUtf16(digitado, unidades).size()));
  // The longest schedule wins.
  for (std::size_t i = r.size(); i >= 1; --i) {
    if (i != r.size() && r[i] != ' ') continue;
    auto agenda = interpretarAgenda(r.substr(0, i));
    if (!agenda) continue;
    std::string pedido = base::aparar(ligacao.substituir(r.substr(i), "", base::Ocorrencias::primeira));
    if (pedido.empty()) return std::nullopt;
    return PedidoDeRelatorioNoChat{"criar", std::move(pedido), std::move(agenda)};
  }
  return std::nullopt;
}

base::Tarefa<std::string> criarPeloChat(const RelatorioReconhecido& r, const std::string& fuso) {
  const auto& p = r.pedido;
  const std::string slug = r.servidor.slug();
  const RelatorioProgramado criado = co_await McpEventosApi::criarRelatorio(
      *p.agenda, fuso, r.servidor.url, primeirosCaracteres(p.texto, 60), p.texto, slug);
  const std::string agenda = comInicialMinuscula(criado.agenda.descrever(Idioma::atual()));
  co_return comMarcador(comMarcador(t("Pronto: vou mandar «{nome}» {agenda} aqui no Zerezi."), "{nome}", criado.nome),
                        "{agenda}", agenda);
}

base::Tarefa<std::string> gerirPeloChat(const RelatorioReconhecido& r) {
  const auto& p = r.pedido;
  std::vector<RelatorioProgramado> daConexao;
  std::vector<RelatorioProgramado> todos = co_await McpEventosApi::listarRelatorios();
  for (auto& rel : todos)
    if (rel.conexaoSlug == r.servidor.slug()) daConexao.push_back(std::move(rel));
  const std::string procurado = normalizarNomeDeRelatorio(p.texto);
  std::vector<const RelatorioProgramado*> achados;
  for (const auto& rel : daConexao)
    if (normalizarNomeDeRelatorio(rel.nome).find(procurado) != std::string::npos) achados.push_back(&rel);

  if (achados.size() == 1) {
    const RelatorioProgramado& alvo = *achados.front();
    const char* resposta = nullptr;
    if (p.acao == "pausar") {
      co_await McpEventosApi::pausarRelatorio(alvo.id);
      resposta = "Relatório «{nome}» pausado.";
    } else if (p.acao == "retomar") {
      co_await McpEventosApi::retomarRelatorio(alvo.id);
      resposta = "Relatório «{nome}» retomado.";
    } else {
      co_await McpEventosApi::removerRelatorio(alvo.id);
      resposta = "Relatório «{nome}» removido.";
    }
    co_return comMarcador(t(resposta), "{nome}", alvo.nome);
  }
  std::string nomes;
  for (const auto& rel : daConexao) nomes += std::string(nomes.empty() ? "«" : ", «") + rel.nome + "»";
  co_return std::string(t("Diga o nome exato do relatório.")) + "\n" +
      (nomes.empty() ? t("Nenhum relatório programado nesta conexão.") : nomes);
}

} // namespace

std::optional<PedidoDeRelatorioNoChat> reconhecerPedidoDeRelatorio(const std::string& texto) {
  const std::string digitado = base::aparar(texto);
  if (digitado.find('?') != std::string::npos || digitado.find("？") != std::string::npos) return std::nullopt;
  const std::string n = _normalizar(digitado);
  if (auto gestao = gestaoDoRelatorio(digitado, n)) return gestao;
  return criacaoDoRelatorio(digitado, n);
}

bool reconhecerPedidoLocalDeRelatorio(const std::string& texto) {
  return reconhecerPedidoDeRelatorio(texto).has_value();
}

std::string normalizarNomeDeRelatorio(const std::string& texto) { return _normalizar(base::aparar(texto)); }

std::optional<RelatorioReconhecido> reconhecerRelatorioNoChat(const std::string& texto,
                                                              const std::optional<std::set<std::string>>& slugs,
                                                              const FerramentasDoServidorMcp& ferramentasDe,
                                                              const std::vector<ServidorMcp>& servidores) {
  auto pedido = reconhecerPedidoDeRelatorio(texto);
  if (!pedido) return std::nullopt;
  std::vector<const ServidorMcp*> candidatos;
  for (const auto& s : servidores) {
    if (!s.ligado || (slugs && !slugs->contains(s.slug()))) continue;
    if (!ferramentasDe || !mcpCompativelComEventos(ferramentasDe(s))) continue;
    candidatos.push_back(&s);
  }
  const ServidorMcp* escolhido = candidatos.size() == 1 ? candidatos.front() : nullptr;
  if (!escolhido) {
    const std::string todo = normalizarNomeDeRelatorio(texto);
    std::vector<const ServidorMcp*> nomeados;
    for (const auto* s : candidatos) {
      const std::string nome = normalizarNomeDeRelatorio(s->nome);
      if (!nome.empty() && todo.find(nome) != std::string::npos) nomeados.push_back(s);
    }
    if (nomeados.size() == 1) escolhido = nomeados.front();
  }
  if (!escolhido) return std::nullopt;
  return RelatorioReconhecido{std::move(*pedido), *escolhido};
}

base::Tarefa<std::string> executarRelatorioNoChat(RelatorioReconhecido reconhecido, std::string fuso) {
  try {
    if (reconhecido.pedido.acao == "criar" && reconhecido.pedido.agenda)
      co_return co_await criarPeloChat(reconhecido, fuso);
    if (reconhecido.pedido.acao != "criar") co_return co_await gerirPeloChat(reconhecido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[mcp-relatorio] %s", e.what());
  }
  co_return t(kRelatorioFalhou);
}

} // namespace zerezi
