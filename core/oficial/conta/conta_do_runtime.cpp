#include "core/oficial/conta/conta_do_runtime.hpp"

#include <glib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/oficial/conta/instalacao_do_runtime.hpp"
#include "core/oficial/conta/status_do_runtime.hpp"
#include "core/oficial/processo/app_server_codex.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "core/oficial/processo/processo_do_runtime.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

bool ehQwen(std::string_view id) { return id == "qwen" || id.starts_with("qwen-"); }

std::string naoEncontrado(const std::string& id) {
  return "Cliente oficial " + id + " não encontrado neste computador.";
}

// A member as text: a missing or null one is empty, another value its JSON.
std::string textoDoMembroDaConta(const nlohmann::json& objeto, const char* chave) {
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return {};
  return base::aparar(it->is_string() ? it->get<std::string>() : it->dump());
}

// codex's account as its app-server tells it.
base::Tarefa<EstadoRuntimeOficial> estadoCodex(std::string exe) {
  EstadoRuntimeOficial e;
  e.instalado = true;
  e.exigeLogin = true;
  auto conversa = runtime_oficial::conversarComAppServerCodex(exe, "account/read", {{"refreshToken", false}}, 8s);
  const std::optional<nlohmann::json> r = co_await std::move(conversa);
  if (!r) {
    e.mensagem = "Não consegui consultar a conta Codex: o cliente não respondeu a tempo.";
    co_return e;
  }
  const nlohmann::json* conta = nullptr;
  if (auto res = r->find("result"); res != r->end() && res->is_object()) {
    if (auto c = res->find("account"); c != res->end() && c->is_object()) conta = &*c;
  }
  if (!conta) {
    e.mensagem = "Cliente Codex instalado; conta ainda não conectada.";
    co_return e;
  }
  std::string plano = textoDoMembroDaConta(*conta, "planType");
  if (plano == "unknown") plano.clear();
  e.conectado = true;
  e.mensagem = resumoDaContaOficial(textoDoMembroDaConta(*conta, "email"), plano, "", "", false);
  co_return e;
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
  EstadoRuntimeOficial e;
  const auto exe = runtime_oficial::executavel(id);
  if (!exe) {
    e.mensagem = naoEncontrado(id);
    co_return e;
  }
  if (id == "codex") {
    auto codex = estadoCodex(*exe);
    co_return co_await std::move(codex);
  }
  e.instalado = true;
  try {
    std::vector<std::string> argumentos{*exe};
    if (id == "claude") {
      argumentos.insert(argumentos.end(), {"auth", "status"});
    } else {
      argumentos.emplace_back("--version");
    }
    auto processo = runtime_oficial::rodarComandoDoRuntime(argumentos, 8s, runtime_oficial::prepararAmbiente(id));
    const auto r = co_await std::move(processo);
    const std::string saida = base::aparar(base::utf8Leniente(r.saida + r.erros));
    if (id == "claude") {
      const auto lido = lerStatusClaude(saida, r.status);
      e.conectado = lido.conectado;
      e.exigeLogin = true;
      e.mensagem = lido.resumo;
      co_return e;
    }
    // Their sign-in state is not known: they count as ready to run.
    e.exigeLogin = false;
    e.mensagem = !saida.empty() ? runtime_oficial::curto(saida)
                 : r.status != 0 ? "Conta não conectada."
                                 : "Cliente pronto.";
  } catch (const std::exception& erro) {
    e.conectado = false;
    e.exigeLogin = true;
    e.mensagem = erro.what();
  }
  co_return e;
}

base::Tarefa<std::string> RuntimeOficial::versaoInstalada(std::string id) {
  const auto exe = runtime_oficial::executavel(id);
  if (!exe) co_return std::string();
  try {
    auto processo = runtime_oficial::rodarComandoDoRuntime({*exe, "--version"}, 8s, runtime_oficial::prepararAmbiente(id));
    const auto r = co_await std::move(processo);
    if (r.status != 0) co_return std::string();
    co_return runtime_oficial::curto(base::aparar(base::utf8Leniente(r.saida + r.erros)));
  } catch (const std::exception&) {
    co_return std::string();
  }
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

bool RuntimeOficial::instalacaoEmAndamento() { return instalacao().emAndamento; }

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
