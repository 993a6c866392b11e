#include "core/oficial/conta_do_runtime.hpp"

#include <glib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/oficial/instalacao_do_runtime.hpp"
#include "core/oficial/status_do_runtime.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaximoDaMensagem = 300;

bool ehQwen(std::string_view id) { return id == "qwen" || id.starts_with("qwen-"); }

// The lines of an output, trimmed, without empty ones.
std::vector<std::string> linhas(std::string_view saida) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (inicio <= saida.size()) {
    std::size_t fim = saida.find('\n', inicio);
    if (fim == std::string_view::npos) fim = saida.size();
    std::string l = base::aparar(saida.substr(inicio, fim - inicio));
    if (!l.empty()) r.push_back(base::utf8Leniente(l));
    inicio = fim + 1;
  }
  return r;
}

std::string curta(const std::string& saida) {
  auto ls = linhas(saida);
  std::string r;
  for (const auto& l : ls) {
    if (!r.empty()) r += " ";
    r += l;
  }
  return base::cortarUtf16(r, kMaximoDaMensagem);
}

// Runs a program to its end within `prazo`; a program that cannot start
// throws, one that takes longer is killed and reported as exit code 124.
base::Tarefa<base::ResultadoDeProcesso> rodarComPrazo(std::vector<std::string> argumentos,
                                                      std::chrono::milliseconds prazo) {
  base::Cancelamento c;
  auto* copia = new base::Cancelamento(c);
  const guint fonte = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(prazo.count()),
      +[](gpointer d) -> gboolean {
        static_cast<base::Cancelamento*>(d)->cancelar();
        return G_SOURCE_REMOVE;
      },
      copia, +[](gpointer d) { delete static_cast<base::Cancelamento*>(d); });
  base::ResultadoDeProcesso r;
  bool esgotado = false;
  try {
    auto processo = base::executarProcesso(std::move(argumentos), {}, c);
    r = co_await std::move(processo);
  } catch (const std::runtime_error&) {
    if (!c.cancelado()) g_source_remove(fonte);
    if (!c.cancelado()) throw;
    esgotado = true;
  }
  if (esgotado || c.cancelado()) {
    r.status = 124;
    co_return r;
  }
  g_source_remove(fonte);
  co_return r;
}

std::string naoEncontrado(const std::string& id) {
  return "Cliente oficial " + id + " não encontrado neste computador.";
}

// The tool's own status command, where it has one.
std::optional<std::vector<std::string>> comandoDeStatus(const std::string& id, const std::string& exe) {
  if (id == "claude") return std::vector<std::string>{exe, "auth", "status"};
  if (id == "codex") return std::vector<std::string>{exe, "login", "status"};
  return std::nullopt;
}

struct Instalacao {
  bool emAndamento = false;
  bool cancelada = false;
  std::optional<base::Cancelamento> processo;
};

Instalacao& instalacao() {
  static Instalacao i;
  return i;
}

} // namespace

std::string RuntimeOficial::executavel(std::string_view id) {
  const std::string limpo = base::minusculasAscii(base::aparar(id));
  return ehQwen(limpo) ? std::string("qwen") : limpo;
}

base::Tarefa<EstadoRuntimeOficial> RuntimeOficial::estado(std::string id) {
  const std::string exe = executavel(id);
  EstadoRuntimeOficial e;
  gchar* caminho = exe.empty() ? nullptr : g_find_program_in_path(exe.c_str());
  if (!caminho) {
    e.mensagem = naoEncontrado(id);
    co_return e;
  }
  g_free(caminho);
  e.instalado = true;
  try {
    if (auto status = comandoDeStatus(id, exe)) {
      auto processo = rodarComPrazo(*status, 8s);
      const auto r = co_await std::move(processo);
      e.conectado = r.status == 0;
      e.exigeLogin = true;
      e.mensagem = curta(r.saida.empty() ? r.erros : r.saida);
      if (id == "claude" && r.saida.find('{') != std::string::npos) {
        // Its JSON status says more than the exit code.
        const auto lido = lerStatusClaude(r.saida + r.erros, r.status);
        e.conectado = lido.conectado;
        e.mensagem = lido.resumo;
      }
      if (e.mensagem.empty()) e.mensagem = e.conectado ? "Conta conectada." : "Conta não conectada.";
      co_return e;
    }
    auto processo = rodarComPrazo({exe, "--version"}, 8s);
    const auto r = co_await std::move(processo);
    e.exigeLogin = false;
    e.mensagem = curta(r.saida);
    if (e.mensagem.empty()) e.mensagem = r.status == 0 ? "Cliente pronto." : "Conta não conectada.";
  } catch (const std::exception& erro) {
    e.conectado = false;
    e.exigeLogin = true;
    e.mensagem = erro.what();
  }
  co_return e;
}

base::Tarefa<std::string> RuntimeOficial::versaoInstalada(std::string id) {
  try {
    auto processo = rodarComPrazo({executavel(id), "--version"}, 8s);
    const auto r = co_await std::move(processo);
    if (r.status != 0) co_return std::string();
    const auto ls = linhas(r.saida);
    co_return ls.empty() ? std::string() : base::cortarUtf16(ls.front(), 60);
  } catch (const std::exception&) {
    co_return std::string();
  }
}

base::Tarefa<InicioLoginOficial> RuntimeOficial::iniciarLogin(std::string id) {
  auto leitura = estado(id);
  const EstadoRuntimeOficial e = co_await std::move(leitura);
  if (!e.instalado) throw std::runtime_error(e.mensagem);
  InicioLoginOficial inicio;
  if (e.conectado) {
    inicio.jaConectado = true;
    inicio.mensagem = "Conta já conectada no cliente oficial. " + e.mensagem;
    co_return inicio;
  }
  const std::string exe = executavel(id);
  if (id == "gemini" || ehQwen(id)) {
    // Their sign-in happens inside the interactive client, in a terminal.
    inicio.mensagem = "Abra o " + exe + " num terminal e escolha ali o login da sua conta. Ao concluir, volte e "
                                        "toque em Testar.";
    co_return inicio;
  }
  std::vector<std::string> comando = id == "claude" ? std::vector<std::string>{exe, "auth", "login"}
                                                    : std::vector<std::string>{exe, "login"};
  // In the background: the tool opens its own sign-in and ends by itself.
  base::disparar(rodarComPrazo(std::move(comando), 600s), "login do cliente oficial");
  inicio.mensagem = "Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar.";
  co_return inicio;
}

base::Tarefa<ResultadoLogoutRuntime> RuntimeOficial::desconectar(std::string id) {
  const std::string exe = executavel(id);
  gchar* caminho = g_find_program_in_path(exe.c_str());
  if (!caminho) throw std::runtime_error("Cliente oficial " + id + " não encontrado.");
  g_free(caminho);
  ResultadoLogoutRuntime r;
  if (id == "gemini") {
    r.mensagem = "Abra o Gemini oficial e digite /logout para desconectar a conta; depois volte ao Zerezi.";
    co_return r;
  }
  std::vector<std::string> comando = id == "claude" ? std::vector<std::string>{exe, "auth", "logout"}
                                                    : std::vector<std::string>{exe, "logout"};
  auto processo = rodarComPrazo(std::move(comando), 30s);
  const auto saida = co_await std::move(processo);
  if (saida.status != 0) {
    auto ls = linhas(saida.erros.empty() ? saida.saida : saida.erros);
    throw std::runtime_error(ls.empty() ? "O cliente oficial recusou a desconexão (código " +
                                              std::to_string(saida.status) + ")."
                                        : base::cortarUtf16(ls.back(), kMaximoDaMensagem));
  }
  r.desconectado = true;
  r.mensagem = "Conta desconectada do cliente oficial neste computador.";
  co_return r;
}

base::Tarefa<ResultadoInstalacaoRuntime>
RuntimeOficial::instalar(std::string id, std::function<void(const ProgressoInstalacaoRuntime&)> aoProgredir) {
  Instalacao& i = instalacao();
  if (i.emAndamento) co_return ResultadoInstalacaoRuntime{false, "Já existe uma instalação em andamento."};
  const auto avisar = [&](const char* etapa, const std::string& detalhe, std::optional<double> fracao) {
    if (aoProgredir) aoProgredir(ProgressoInstalacaoRuntime{etapa, detalhe, fracao});
  };
  const auto instalado = [&id] {
    gchar* caminho = g_find_program_in_path(executavel(id).c_str());
    const bool achado = caminho != nullptr;
    g_free(caminho);
    return achado;
  };
  if (instalado()) co_return ResultadoInstalacaoRuntime{true, "Cliente oficial " + id + " já está instalado."};
  i.emAndamento = true;
  i.cancelada = false;
  avisar("Preparando instalação", "Procurando o cliente oficial neste computador…", 0.08);
  // A short pause keeps the check from racing an install the person just finished.
  co_await base::esperar(300ms);
  if (!i.cancelada) avisar("Verificando instalação", "Conferindo o cliente instalado…", 0.92);
  ResultadoInstalacaoRuntime r;
  if (i.cancelada) {
    r.mensagem = "Instalação cancelada.";
  } else if (instalado()) {
    avisar("Instalação concluída", "Cliente oficial pronto neste computador.", 1.0);
    r = {true, "Cliente oficial " + id + " instalado."};
  } else {
    r.mensagem = "O Zerezi não baixa nem executa instaladores. Instale o cliente oficial " + executavel(id) +
                 " pelo site do fabricante e toque em Tentar novamente.";
  }
  i.emAndamento = false;
  co_return r;
}

base::Tarefa<ResultadoInstalacaoRuntime>
RuntimeOficial::instalar(std::string id, std::function<base::Tarefa<bool>(std::string comando)> confirmar,
                         std::function<void(const ProgressoInstalacaoRuntime&)> aoProgredir) {
  Instalacao& i = instalacao();
  if (i.emAndamento) co_return ResultadoInstalacaoRuntime{false, "Já existe uma instalação em andamento."};
  const auto avisar = [&](const char* etapa, const std::string& detalhe, std::optional<double> fracao) {
    if (aoProgredir) aoProgredir(ProgressoInstalacaoRuntime{etapa, detalhe, fracao});
  };
  const auto instalado = [&id] {
    gchar* caminho = g_find_program_in_path(executavel(id).c_str());
    const bool achado = caminho != nullptr;
    g_free(caminho);
    return achado;
  };
  if (instalado()) co_return ResultadoInstalacaoRuntime{true, "Cliente oficial " + id + " já está instalado."};
  const auto plano = planoDeInstalacao(id);
  gchar* npm = g_find_program_in_path("npm");
  const bool temNpm = npm != nullptr;
  g_free(npm);
  if (!plano || !temNpm) {
    // Nothing the person could confirm: the maker's page is the way.
    auto semPlano = instalar(id, std::move(aoProgredir));
    ResultadoInstalacaoRuntime r = co_await std::move(semPlano);
    if (!r.ok) r.mensagem += " " + paginaDeInstalacao(id);
    co_return r;
  }
  i.emAndamento = true;
  i.cancelada = false;
  const std::string pagina = plano->pagina;
  avisar("Preparando instalação", pagina, 0.08);
  bool confirmado = false;
  if (confirmar) {
    try {
      auto pergunta = confirmar(comandoDoPlano(*plano));
      confirmado = co_await std::move(pergunta);
    } catch (const std::exception&) {
      confirmado = false;
    }
  }
  ResultadoInstalacaoRuntime r;
  if (!confirmado || i.cancelada) {
    r.mensagem = i.cancelada ? "Instalação cancelada." : "Instalação não confirmada; nada foi executado.";
    i.emAndamento = false;
    i.cancelada = false;
    co_return r;
  }
  base::Cancelamento c;
  i.processo = c;
  avisar("Instalando", pagina, std::nullopt);
  auto execucao = rodarPlanoDeInstalacao(*plano, 900s, c);
  SaidaDoInstalador saida = co_await std::move(execucao);
  i.processo.reset();
  std::vector<std::string> ultimas;
  for (const auto& l : saida.linhas) {
    avisar("Instalando", l, std::nullopt);
    ultimas.push_back(l);
    if (ultimas.size() > 8) ultimas.erase(ultimas.begin());
  }
  if (i.cancelada) {
    r.mensagem = "Instalação cancelada.";
  } else if (!saida.falha.empty()) {
    r.mensagem = saida.falha;
  } else {
    avisar("Verificando instalação", "Conferindo o cliente instalado…", 0.92);
    if (instalado()) {
      avisar("Instalação concluída", "Cliente oficial pronto neste computador.", 1.0);
      r = {true, saida.status == 0 ? "Cliente oficial instalado com sucesso."
                                   : "Cliente oficial já estava instalado e está pronto para usar."};
    } else if (saida.status != 0) {
      for (const auto& l : ultimas) r.mensagem += (r.mensagem.empty() ? "" : "\n") + l;
      if (r.mensagem.empty())
        r.mensagem = "O instalador oficial encerrou com código " + std::to_string(saida.status) + ".";
    } else {
      r.mensagem = "O instalador terminou, mas o cliente ainda não foi encontrado. Reinicie o Zerezi e tente novamente.";
    }
  }
  i.emAndamento = false;
  i.cancelada = false;
  co_return r;
}

void RuntimeOficial::cancelarInstalacao() {
  Instalacao& i = instalacao();
  if (!i.emAndamento) return;
  i.cancelada = true;
  if (i.processo) i.processo->cancelar();
}

std::chrono::seconds tempoEsperadoDaInstalacao(std::string_view id) {
  if (id == "gemini") return 180s;
  if (id == "copilot") return 120s;
  if (id == "codex" || id == "claude") return 90s;
  return 120s;
}

double progressoVisualDaInstalacao(std::chrono::milliseconds decorrido, std::optional<double> fracao,
                                   std::string_view id) {
  if (fracao) return std::clamp(*fracao, 0.0, 1.0);
  const double esperado = std::chrono::duration<double>(tempoEsperadoDaInstalacao(id)).count();
  const double passado = std::chrono::duration<double>(decorrido).count();
  return 0.12 + 0.76 * std::clamp(passado / esperado, 0.0, 1.0);
}

std::optional<std::chrono::milliseconds> tempoRestanteVisualDaInstalacao(std::chrono::milliseconds decorrido,
                                                                         std::string_view id) {
  const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(tempoEsperadoDaInstalacao(id)) - decorrido;
  if (resta < 0ms) return std::nullopt;
  return resta;
}

} // namespace zerezi
