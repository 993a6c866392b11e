// The permission gate: decides one request from the capability's setting,
// asks the person when it says so, remembers the answers of "always" and
// logs refusals and answers in the project's history.
#include <glib.h>

#include <algorithm>

#include "base/regex.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kPortaoMaxHistorico = 200;

std::string portaoListaDeHosts(const std::vector<std::string>& hosts) {
  if (hosts.empty()) return "rede externa";
  std::string r;
  for (const auto& h : hosts) r += (r.empty() ? "" : ", ") + h;
  return r;
}

std::string portaoAparar(const std::string& s) {
  const auto ehEspaco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t a = 0, b = s.size();
  while (a < b && ehEspaco(s[a])) ++a;
  while (b > a && ehEspaco(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Signatures are hashed whole: a chained line or a request text may be long,
// and a short hash would let one line pass for another.
std::string portaoResumo(const std::string& texto) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()),
                                           texto.size());
  std::string r = hex;
  g_free(hex);
  return r;
}

// The shell splits words at spaces and tabs only; anything else that could
// end a command, start another, feed it or move a word boundary keeps the
// line whole.
const base::Regex& portaoComplexo() {
  static const base::Regex kComplexo(R"([&|;<>`\n\r\f\v]|\$\()");
  return kComplexo;
}

const base::ChaveDeZona<Permissoes::Pergunta> kChaveDaPergunta;

} // namespace

std::string Permissoes::assinatura(const std::string& comando) {
  const std::string aparado = portaoAparar(comando);
  // Stored signatures of the family form never hold a ";": a line kept whole
  // is never taken for one.
  if (portaoComplexo().testar(aparado)) return "comando;" + portaoResumo(aparado);
  std::vector<std::string> palavras;
  std::string palavra;
  for (char c : aparado + " ") {
    if (c == ' ' || c == '\t') {
      if (!palavra.empty()) palavras.push_back(std::move(palavra));
      palavra.clear();
      if (palavras.size() == 2) break;
    } else {
      palavra += c;
    }
  }
  std::string junto = palavras.empty() ? "" : palavras[0];
  if (palavras.size() > 1) junto += " " + palavras[1];
  gchar* baixo = g_utf8_strdown(junto.c_str(), -1);
  std::string r = baixo;
  g_free(baixo);
  return r;
}

Lembranca Permissoes::lembrancaDoComando(const std::string& comando) {
  const std::string a = assinatura(comando);
  if (a.empty()) return {};
  if (a.starts_with("comando;"))
    return {a, "«Sempre» vale daqui em diante só para esta linha de comando, exatamente igual.", ""};
  if (a.find(' ') == std::string::npos)
    return {a,
            "«Sempre» vale daqui em diante só para este comando, sem argumentos (maiúsculas ou minúsculas tanto "
            "faz):",
            a};
  return {a,
          "«Sempre» vale daqui em diante para todo comando que comece com estas duas palavras (maiúsculas ou "
          "minúsculas tanto faz), com outros argumentos depois, desde que não encadeie, redirecione nem substitua "
          "comandos:",
          a};
}

Lembranca Permissoes::lembrancaExata(const std::string& detalhe) {
  return {"exato;" + portaoResumo(detalhe), "«Sempre» vale daqui em diante só para este pedido, exatamente igual.", ""};
}

Lembranca Permissoes::lembrancaDeCampos(const std::string& tipo, const std::vector<std::string>& campos,
                                        std::string alcance) {
  // Each field with its length in front: no field's end can pass for another's start.
  std::string juntos;
  for (const auto& c : campos) juntos += std::to_string(c.size()) + ":" + c;
  return {"campos;" + tipo + ";" + portaoResumo(juntos), std::move(alcance), ""};
}

const Permissoes::Pergunta* Permissoes::perguntaAtual() { return kChaveDaPergunta.ler(); }

bool Permissoes::jaLiberado(Capacidade c, const std::string& detalhe) { return jaLiberado(c, lembrancaExata(detalhe)); }

bool Permissoes::jaLiberado(Capacidade c, const Lembranca& lembranca) {
  if (naCercaDaDazudir()) return false;
  if (c == Capacidade::redeExterna && naTarefaParalela()) return false;
  if (lembranca.assinatura.empty()) return false;
  // This project's standing approvals are not the ceiling's to widen.
  if (const auto teto = tetoDoTurno(c); teto && *teto != Permissao::permitir) return false;
  return estadoAtual().sempre.count(std::string(idDe(c)) + "|" + lembranca.assinatura) > 0;
}

base::Tarefa<bool> Permissoes::perguntarAPessoa(Capacidade c, std::string pedido, Lembranca lembranca) {
  bool sim = false;
  if (aoPerguntar) {
    try {
      // The dialog reads what "always" would keep from the question's zone.
      auto perguntar = [&] { return aoPerguntar(c, pedido); };
      auto pergunta = base::criarNaZona(kChaveDaPergunta.com({c, pedido, std::move(lembranca)}), perguntar);
      // A run that ends while the person is asked stops waiting at once.
      auto t = ContextoDeEdicao::aguardar(std::move(pergunta));
      sim = co_await std::move(t);
    } catch (const EdicaoEncerrada&) {
      throw;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // A question that could not be put is a no.
      sim = false;
    }
  }
  // An edit run that ended while the person was asked ends here, unlogged.
  ContextoDeEdicao::conferir();
  co_return sim;
}

base::Tarefa<bool> Permissoes::autorizar(Capacidade c, std::string detalhe, std::optional<Lembranca> lembranca) {
  ContextoDeEdicao::conferir();
  const Permissao p = de(c);
  if ((naCercaDaDazudir() && c != Capacidade::arquivos) || (naTarefaParalela() && c == Capacidade::redeExterna)) {
    // Here the person is asked even when the capability allows, and no
    // "always" is offered: none would be read here.
    if (p == Permissao::negar) co_return false;
    auto t = perguntarAPessoa(c, detalhe);
    co_return co_await std::move(t);
  }
  if (p == Permissao::negar) {
    auto t = anotar(c, detalhe, "bloqueado");
    co_await std::move(t);
    co_return false;
  }
  const Lembranca guardada = lembranca ? std::move(*lembranca) : lembrancaExata(detalhe);
  if (p == Permissao::permitir || jaLiberado(c, guardada)) co_return true;
  auto pergunta = perguntarAPessoa(c, detalhe, guardada);
  const bool sim = co_await std::move(pergunta);
  if (!sim) {
    auto t = anotar(c, detalhe, "negado");
    co_await std::move(t);
  }
  co_return sim;
}

base::Tarefa<void> Permissoes::exigir(Capacidade c, std::string detalhe, std::optional<Lembranca> lembranca) {
  ContextoDeEdicao::conferir();
  auto t = autorizar(c, detalhe, std::move(lembranca));
  if (!co_await std::move(t)) throw SemPermissao(c, std::move(detalhe));
  ContextoDeEdicao::conferir();
}

base::Tarefa<void> Permissoes::lembrarSempre(Capacidade c, std::string detalhe) {
  const Pergunta* aberta = perguntaAtual();
  Lembranca l = aberta && aberta->capacidade == c && aberta->pedido == detalhe ? aberta->lembranca
                                                                               : lembrancaExata(detalhe);
  auto t = lembrarSempre(c, std::move(l));
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::lembrarSempre(Capacidade c, Lembranca lembranca) {
  ContextoDeEdicao::conferir();
  if (lembranca.assinatura.empty()) co_return;
  estadoAtual().sempre.insert(std::string(idDe(c)) + "|" + lembranca.assinatura);
  auto t = gravar();
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::anotar(Capacidade c, std::string detalhe, std::string resultado) {
  auto& historico = estadoAtual().historico;
  historico.insert(historico.begin(), Registro{idDe(c), std::move(detalhe), std::move(resultado), g_get_real_time() / 1000});
  if (historico.size() > kPortaoMaxHistorico) historico.resize(kPortaoMaxHistorico);
  auto t = gravar();
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::exigirComando(Capacidade c, std::string comando, std::string escopo,
                                             std::optional<std::string> linha) {
  const std::string pedido = linha ? *linha : comando;
  const AnaliseDeComando analise =
      analisarComando ? analisarComando(comando) : ClassificadorDeComando::analisar(comando);
  // The risk read from the text says nothing of a command whose text hides
  // what runs: that one is confirmed every time, and says so.
  const std::optional<std::string> ilegivel = ClassificadorDeComando::efeitoIlegivel(comando);
  if (analise.risco == RiscoDeComando::destrutivo || ilegivel) {
    const std::string motivo =
        analise.risco == RiscoDeComando::destrutivo ? analise.motivo : "efeito do comando não legível no texto";
    const std::string nota = ilegivel ? std::string(t("Não dá para saber pelo texto o que este comando faz de verdade")) +
                                            ": " + t(ilegivel->c_str()) + ". " + t("A análise de risco não vale para ele.")
                                      : "";
    auto t = confirmar(c, pedido, motivo, nota);
    co_await std::move(t);
  } else {
    auto t = exigir(c, pedido, lembrancaDoComando(pedido));
    co_await std::move(t);
  }
  if (analise.acessaRede) {
    auto t = exigirRede(pedido, analise.destinos, std::move(escopo));
    co_await std::move(t);
  }
  ContextoDeEdicao::conferir();
}

base::Tarefa<void> Permissoes::exigirRede(std::string comando, std::vector<std::string> hosts, std::string escopo) {
  const std::string lista = portaoListaDeHosts(hosts);
  const std::string pedido = "[REDE DESTA TAREFA — " + lista + "]\n" + comando;
  if (naCercaDaDazudir() || naTarefaParalela()) {
    auto t = exigir(Capacidade::redeExterna, pedido);
    co_await std::move(t);
    co_return;
  }
  const Permissao p = de(Capacidade::redeExterna);
  if (p == Permissao::permitir) co_return;
  if (p == Permissao::negar) {
    auto t = anotar(Capacidade::redeExterna, lista, "bloqueado");
    co_await std::move(t);
    throw SemPermissao(Capacidade::redeExterna, comando);
  }
  // Unknown hosts are no destination a yes could be kept for.
  const bool semDestino = hosts.empty() || std::find(hosts.begin(), hosts.end(), "rede externa") != hosts.end();
  const std::string chave = escopo.empty() || semDestino ? "" : escopo + "|" + lista;
  if (!chave.empty() && estadoAtual().redeLiberadaPorTarefa.count(chave)) co_return;
  auto pergunta = perguntarAPessoa(Capacidade::redeExterna, pedido);
  const bool sim = co_await std::move(pergunta);
  auto t = anotar(Capacidade::redeExterna, lista, sim ? "liberado nesta tarefa" : "negado");
  co_await std::move(t);
  ContextoDeEdicao::conferir();
  if (!sim) throw SemPermissao(Capacidade::redeExterna, comando);
  if (!chave.empty()) estadoAtual().redeLiberadaPorTarefa.insert(chave);
}

base::Tarefa<void> Permissoes::exigirConfirmacao(Capacidade c, std::string detalhe, std::string motivo) {
  auto t = confirmar(c, std::move(detalhe), std::move(motivo), "");
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::confirmar(Capacidade c, std::string detalhe, std::string motivo, std::string nota) {
  ContextoDeEdicao::conferir();
  Permissao p = de(c);
  if (naCercaDaDazudir() && p != Permissao::negar) p = Permissao::perguntar;
  if (p == Permissao::permitir) {
    auto t = anotar(c, detalhe, "liberado sem perguntar");
    co_await std::move(t);
    ContextoDeEdicao::conferir();
    co_return;
  }
  if (p == Permissao::negar) {
    auto t = anotar(c, detalhe, "bloqueado");
    co_await std::move(t);
    throw SemPermissao(c, std::move(detalhe));
  }
  auto pergunta =
      perguntarAPessoa(c, "[CONFIRMAÇÃO OBRIGATÓRIA — " + motivo + "]\n" + (nota.empty() ? "" : nota + "\n\n") + detalhe);
  const bool sim = co_await std::move(pergunta);
  auto t = anotar(c, detalhe, sim ? "ação sensível aprovada uma vez" : "ação sensível negada");
  co_await std::move(t);
  ContextoDeEdicao::conferir();
  if (!sim) throw SemPermissao(c, std::move(detalhe));
}

base::Tarefa<void> Permissoes::aprovarEdicao(std::string caminho, std::string texto) {
  if (de(Capacidade::arquivos) == Permissao::negar) throw SemPermissao(Capacidade::arquivos, std::move(caminho));
  Store& store = *store_;
  const std::string dono = store.chaveDoDonoDasTarefas();
  ContextoDeEdicao::conferir();
  bool sim = false;
  if (aoAprovarEdicao) {
    try {
      auto t = ContextoDeEdicao::aguardar(aoAprovarEdicao(caminho, std::move(texto)));
      sim = co_await std::move(t);
    } catch (const EdicaoEncerrada&) {
      throw;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      sim = false;
    }
  }
  ContextoDeEdicao::conferir();
  if (store.chaveDoDonoDasTarefas() == dono) {
    auto t = anotar(Capacidade::arquivos, caminho, sim ? "edição aprovada uma vez" : "edição recusada");
    co_await std::move(t);
    ContextoDeEdicao::conferir();
    // A change made while the question was open wins.
    if (sim && store.chaveDoDonoDasTarefas() == dono && de(Capacidade::arquivos) != Permissao::negar) co_return;
  }
  throw SemPermissao(Capacidade::arquivos, std::move(caminho));
}

} // namespace zerezi
