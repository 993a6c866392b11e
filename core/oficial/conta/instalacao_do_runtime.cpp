#include "core/oficial/conta/instalacao_do_runtime.hpp"

#include <glib.h>

#include <cstdlib>
#include <deque>
#include <stdexcept>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/versoes_do_runtime.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

bool ehQwenNaInstalacao(std::string_view id) { return id == "qwen" || id.starts_with("qwen-"); }

std::string limpoDaInstalacao(std::string_view id) { return base::minusculasAscii(base::aparar(id)); }

PlanoInstalacaoRuntime planoNpm(const std::string& pacote, std::string_view id) {
  return {"npm", {"install", "-g", pacote}, paginaDeInstalacao(id)};
}

// Single quotes where the shell would split or expand.
std::string citadoParaTerminal(const std::string& a) {
  if (!a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@%+=:,./-_") ==
                        std::string::npos)
    return a;
  std::string r = "'";
  for (char c : a) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

void juntarLinhasSeguras(const std::string& texto, std::vector<std::string>& destino) {
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string l = linhaSeguraDaInstalacao(base::utf8Leniente(texto.substr(inicio, fim - inicio)));
    if (!l.empty()) destino.push_back(std::move(l));
    inicio = fim + 1;
  }
}

struct AtualizacaoEmCurso {
  bool emAndamento = false;
};

AtualizacaoEmCurso& atualizacaoEmCurso() {
  static AtualizacaoEmCurso a;
  return a;
}

std::string caminhoNoPath(const std::string& exe) {
  gchar* c = exe.empty() ? nullptr : g_find_program_in_path(exe.c_str());
  std::string r = c ? c : "";
  g_free(c);
  return r;
}

// npm links its tools into a bin folder; the link's target tells where
// they came from.
std::string caminhoVerdadeiro(std::string_view caminho) {
  char* real = caminho.empty() ? nullptr : realpath(std::string(caminho).c_str(), nullptr);
  std::string r = real ? real : std::string(caminho);
  free(real);
  return r;
}

} // namespace

std::string paginaDeInstalacao(std::string_view id) {
  const std::string limpo = limpoDaInstalacao(id);
  if (limpo == "codex") return "https://developers.openai.com/codex/cli/";
  if (limpo == "claude") return "https://docs.anthropic.com/en/docs/claude-code/getting-started";
  if (limpo == "gemini") return "https://google-gemini.github.io/gemini-cli/docs/get-started/";
  if (limpo == "copilot")
    return "https://docs.github.com/en/copilot/how-tos/copilot-cli/set-up-copilot-cli/install-copilot-cli";
  if (ehQwenNaInstalacao(limpo)) return "https://qwenlm.github.io/qwen-code-docs/en/users/quickstart/";
  if (limpo == "muse") return "https://github.com/meta-models/muse-code-sdk";
  return "https://zerezi.ai/";
}

std::optional<PlanoInstalacaoRuntime> planoDeInstalacao(std::string_view id) {
  const auto pacote = pacoteNpmOficial(id);
  if (!pacote) return std::nullopt;
  return planoNpm(*pacote, id);
}

OrigemDoCliente origemDoCliente(std::string_view caminho) {
  std::string c = base::minusculasAscii(caminho);
  for (char& ch : c)
    if (ch == '\\') ch = '/';
  if (c.find("/data/runtime/codex/") != std::string::npos) return OrigemDoCliente::embutidoNoZerezi;
  if (c.find("/microsoft/winget/") != std::string::npos) return OrigemDoCliente::winget;
  if (c.find("/node_modules/") != std::string::npos || c.find("/npm/") != std::string::npos ||
      c.find("/.npm-global/") != std::string::npos || c.ends_with(".cmd"))
    return OrigemDoCliente::npm;
  return OrigemDoCliente::instaladorOficial;
}

PlanoInstalacaoRuntime planoDeAtualizacao(std::string_view id, std::string_view caminho) {
  const std::string limpo = limpoDaInstalacao(id);
  const auto pacote = pacoteNpmOficial(limpo);
  const OrigemDoCliente origem = origemDoCliente(caminhoVerdadeiro(caminho));
  // Each tool is updated through the channel it came from.
  if (pacote && (origem == OrigemDoCliente::npm || limpo == "gemini"))
    return {"npm", {"install", "-g", *pacote + "@latest"}, paginaDeInstalacao(limpo)};
  if ((limpo == "claude" || limpo == "copilot") && !caminho.empty())
    return {std::string(caminho), {"update"}, paginaDeInstalacao(limpo)};
  throw std::runtime_error("Cliente sem atualização automática: " + std::string(id));
}

std::string comandoDoPlano(const PlanoInstalacaoRuntime& plano) {
  std::string r = citadoParaTerminal(plano.executavel);
  for (const auto& a : plano.argumentos) r += " " + citadoParaTerminal(a);
  return r;
}

std::string passoManualDeAtualizacao(std::string_view id, std::string_view caminho) {
  try {
    PlanoInstalacaoRuntime plano = planoDeAtualizacao(id, caminho);
    if (plano.executavel == caminho) plano.executavel = RuntimeOficial::executavel(id);
    return comandoDoPlano(plano);
  } catch (const std::runtime_error&) {
    return paginaDeInstalacao(id);
  }
}

std::string linhaSeguraDaInstalacao(std::string_view texto) {
  std::string r;
  bool quebra = false;
  for (char c : texto) {
    if (c == '\r' || c == '\n') {
      quebra = true;
      continue;
    }
    if (quebra) r += ' ';
    quebra = false;
    r += c;
  }
  r = base::aparar(r);
  const char* casa = std::getenv("USERPROFILE");
  if (!casa || !*casa) casa = std::getenv("HOME");
  if (casa && *casa) {
    const std::string pasta = casa;
    constexpr std::string_view nome = "[pasta pessoal]";
    // The search goes on right after the name put in, so a path written twice in a row is hidden twice.
    for (std::size_t p = r.find(pasta); p != std::string::npos; p = r.find(pasta, p + nome.size()))
      r.replace(p, pasta.size(), nome);
  }
  const std::string cortado = base::cortarUtf16(r, 240);
  return cortado.size() < r.size() ? cortado + "…" : r;
}

base::Tarefa<SaidaDoInstalador> rodarPlanoDeInstalacao(PlanoInstalacaoRuntime plano, std::chrono::seconds prazo,
                                                        base::Cancelamento cancelamento) {
  auto* copia = new base::Cancelamento(cancelamento);
  const guint fonte = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::chrono::milliseconds(prazo).count()),
      +[](gpointer d) -> gboolean {
        static_cast<base::Cancelamento*>(d)->cancelar();
        return G_SOURCE_REMOVE;
      },
      copia, +[](gpointer d) { delete static_cast<base::Cancelamento*>(d); });
  SaidaDoInstalador s;
  std::vector<std::string> argumentos{plano.executavel};
  argumentos.insert(argumentos.end(), plano.argumentos.begin(), plano.argumentos.end());
  base::OpcoesDeProcesso opcoes;
  opcoes.entrada = std::string(); // closed at once: an installer never waits on a question
  try {
    auto processo = base::executarProcesso(std::move(argumentos), std::move(opcoes), cancelamento);
    const auto r = co_await std::move(processo);
    if (!cancelamento.cancelado()) s.status = r.status;
    juntarLinhasSeguras(r.saida, s.linhas);
    juntarLinhasSeguras(r.erros, s.linhas);
  } catch (const std::exception& e) {
    if (!cancelamento.cancelado()) s.falha = linhaSeguraDaInstalacao(e.what());
  }
  if (!cancelamento.cancelado()) g_source_remove(fonte);
  co_return s;
}

base::Tarefa<ResultadoAtualizacaoRuntime> atualizarRuntime(std::string id, ConfirmarComando confirmar,
                                                           std::function<void(const std::string&)> aoLer) {
  ResultadoAtualizacaoRuntime r;
  const std::string caminho = caminhoNoPath(RuntimeOficial::executavel(id));
  if (caminho.empty()) {
    r.mensagem = "Cliente oficial não encontrado neste computador.";
    co_return r;
  }
  auto antes = versaoInstaladaDoRuntime(id);
  r.versaoAntes = versaoNumerica(co_await std::move(antes));
  const std::string manual = passoManualDeAtualizacao(id, caminho);
  AtualizacaoEmCurso& slot = atualizacaoEmCurso();
  if (slot.emAndamento) {
    r.versaoDepois = r.versaoAntes;
    r.mensagem = "Já existe uma atualização em andamento.";
    co_return r;
  }
  PlanoInstalacaoRuntime plano;
  try {
    plano = planoDeAtualizacao(id, caminho);
  } catch (const std::runtime_error& e) {
    r.versaoDepois = r.versaoAntes;
    r.mensagem = e.what();
    r.passoManual = manual;
    co_return r;
  }
  slot.emAndamento = true;
  bool confirmado = false;
  if (confirmar) {
    try {
      auto pergunta = confirmar(comandoDoPlano(plano));
      confirmado = co_await std::move(pergunta);
    } catch (const std::exception&) {
      confirmado = false;
    }
  }
  if (!confirmado) {
    slot.emAndamento = false;
    r.versaoDepois = r.versaoAntes;
    r.mensagem = "Atualização não confirmada; nada foi executado.";
    r.passoManual = manual;
    co_return r;
  }
  auto execucao = rodarPlanoDeInstalacao(std::move(plano), 600s, base::Cancelamento());
  SaidaDoInstalador saida = co_await std::move(execucao);
  slot.emAndamento = false;
  if (!saida.falha.empty()) saida.linhas.push_back(saida.falha);
  std::deque<std::string> ultimas;
  for (const auto& l : saida.linhas) {
    if (aoLer) aoLer(l);
    ultimas.push_back(l);
    if (ultimas.size() > 6) ultimas.pop_front();
  }
  auto depois = versaoInstaladaDoRuntime(id);
  r.versaoDepois = versaoNumerica(co_await std::move(depois));
  if (!r.versaoDepois.empty() && (r.versaoAntes.empty() || compararVersoes(r.versaoDepois, r.versaoAntes) > 0)) {
    r.ok = true;
    r.mensagem = "Atualizado de " + r.versaoAntes + " para " + r.versaoDepois + ".";
    co_return r;
  }
  auto publicada = ultimaVersaoPublicada(id);
  const std::string ultima = co_await std::move(publicada);
  if (!r.versaoDepois.empty() && !ultima.empty() && compararVersoes(r.versaoDepois, ultima) >= 0) {
    r.ok = true;
    r.mensagem = "Já está na versão mais nova (" + r.versaoDepois + ").";
    co_return r;
  }
  if (ultimas.empty()) {
    r.mensagem = "O atualizador oficial terminou (código " + std::to_string(saida.status) + "), mas a versão não mudou.";
  } else {
    for (const auto& l : ultimas) r.mensagem += (r.mensagem.empty() ? "" : "\n") + l;
  }
  r.passoManual = manual;
  co_return r;
}

} // namespace zerezi
