// The permission gate: decides one request from the capability's setting,
// asks the person when it says so, remembers the answers of "always" and
// logs refusals and answers in the project's history.
#include <glib.h>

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

// One-at-a-time over UTF-16 code units, 30 bits, never 0.
std::uint32_t portaoHash(const std::string& texto) {
  glong n = 0;
  gunichar2* u = g_utf8_to_utf16(texto.c_str(), glong(texto.size()), nullptr, &n, nullptr);
  std::uint32_t h = 0;
  for (glong i = 0; u && i < n; ++i) {
    h += u[i];
    h += h << 10;
    h ^= h >> 6;
  }
  g_free(u);
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  h &= 0x3fffffffu;
  return h ? h : 1;
}

} // namespace

std::string Permissoes::assinatura(const std::string& detalhe) {
  const std::string aparado = portaoAparar(detalhe);
  static const base::Regex kComplexo(R"([&|;>`\n]|\$\()");
  if (kComplexo.testar(aparado)) return "complex:" + std::to_string(portaoHash(aparado));
  std::vector<std::string> palavras;
  std::string palavra;
  for (char c : aparado + " ") {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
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

bool Permissoes::jaLiberado(Capacidade c, const std::string& detalhe) {
  if (naCercaDaDazudir()) return false;
  if (c == Capacidade::redeExterna && naTarefaParalela()) return false;
  // This project's standing approvals are not the ceiling's to widen.
  if (const auto teto = tetoDoTurno(c); teto && *teto != Permissao::permitir) return false;
  return estadoAtual().sempre.count(std::string(idDe(c)) + "|" + assinatura(detalhe)) > 0;
}

base::Tarefa<bool> Permissoes::perguntarAPessoa(Capacidade c, std::string pedido) {
  bool sim = false;
  if (aoPerguntar) {
    try {
      // A run that ends while the person is asked stops waiting at once.
      auto t = ContextoDeEdicao::aguardar(aoPerguntar(c, std::move(pedido)));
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

base::Tarefa<bool> Permissoes::autorizar(Capacidade c, std::string detalhe) {
  ContextoDeEdicao::conferir();
  const Permissao p = de(c);
  if ((naCercaDaDazudir() && c != Capacidade::arquivos) || (naTarefaParalela() && c == Capacidade::redeExterna)) {
    // Here the person is asked even when the capability allows.
    if (p == Permissao::negar) co_return false;
    auto t = perguntarAPessoa(c, detalhe);
    co_return co_await std::move(t);
  }
  if (p == Permissao::negar) {
    auto t = anotar(c, detalhe, "bloqueado");
    co_await std::move(t);
    co_return false;
  }
  if (p == Permissao::permitir || jaLiberado(c, detalhe)) co_return true;
  auto pergunta = perguntarAPessoa(c, detalhe);
  const bool sim = co_await std::move(pergunta);
  if (!sim) {
    auto t = anotar(c, detalhe, "negado");
    co_await std::move(t);
  }
  co_return sim;
}

base::Tarefa<void> Permissoes::exigir(Capacidade c, std::string detalhe) {
  ContextoDeEdicao::conferir();
  auto t = autorizar(c, detalhe);
  if (!co_await std::move(t)) throw SemPermissao(c, std::move(detalhe));
  ContextoDeEdicao::conferir();
}

base::Tarefa<void> Permissoes::lembrarSempre(Capacidade c, std::string detalhe) {
  ContextoDeEdicao::conferir();
  estadoAtual().sempre.insert(std::string(idDe(c)) + "|" + assinatura(detalhe));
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
    auto t = exigir(c, pedido);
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
  const std::string chave = escopo.empty() ? "" : escopo + "|" + lista;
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
