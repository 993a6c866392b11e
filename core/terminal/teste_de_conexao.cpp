#include "core/terminal/teste_de_conexao.hpp"

#include <glib.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "base/texto.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/ssh_config.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/espera_compartilhada.hpp"

namespace zerezi {

namespace {

constexpr const char* kSemClienteSsh = "A conexão SSH ainda não está disponível neste aparelho.";

// The failure's wording; kept apart so the flags reach it once the client's
// table reads them.
std::string motivoDaFalhaDoTeste(const std::exception& erro, bool usouChave, bool usouSenha) {
  return motivoDaFalha(erro, usouChave, usouSenha);
}

std::string motivoDaFalhaDoTeste(std::exception_ptr falha, bool usouChave, bool usouSenha) {
  try {
    std::rethrow_exception(falha);
  } catch (const std::exception& e) {
    return motivoDaFalhaDoTeste(e, usouChave, usouSenha);
  } catch (...) {
    return motivoDaFalhaDoTeste(std::runtime_error("falha desconhecida"), usouChave, usouSenha);
  }
}

bool temBrancoNoEndereco(std::string_view texto) {
  return texto.find_first_of(" \t\r\n\v\f") != std::string_view::npos ||
         texto.find("\xC2\xA0") != std::string_view::npos;
}

// The trust refusal of this attempt wins over whatever the client made of it.
base::Tarefa<bool> conferirIdentidadeDoTeste(std::string host, int porta, std::string tipo, std::string impressao,
                                             std::shared_ptr<std::exception_ptr> recusa) {
  try {
    auto decisao = decidirIdentidade(host, porta, std::move(tipo), std::move(impressao));
    co_return co_await std::move(decisao);
  } catch (const IdentidadeDoServidorMudou&) {
    *recusa = std::current_exception();
    throw;
  } catch (const IdentidadeNaoConfirmada&) {
    *recusa = std::current_exception();
    throw;
  }
}

struct CorridaDoTeste {
  banco::Sinal fim;
  std::unique_ptr<ClienteSsh> cliente;
  std::exception_ptr falha;
  bool acabou = false;
};

base::Tarefa<void> abrirNoTeste(std::shared_ptr<CorridaDoTeste> corrida, AbridorSsh abridor,
                                PedidoDeConexaoSsh pedido) {
  try {
    auto abertura = abridor(std::move(pedido));
    corrida->cliente = co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    corrida->falha = std::current_exception();
  }
  corrida->acabou = true;
  corrida->fim.disparar();
}

base::Tarefa<void> esgotarNoTeste(std::shared_ptr<CorridaDoTeste> corrida, std::chrono::milliseconds limite) {
  co_await base::esperar(limite);
  corrida->fim.disparar();
}

} // namespace

std::optional<std::string> conferirFormulario(std::string_view servidor, std::string_view porta,
                                              std::string_view usuario) {
  const auto s = base::apararVista(servidor);
  if (s.empty()) return "Falta o endereço do servidor.";
  if (temBrancoNoEndereco(s)) return "O endereço não pode ter espaço.";
  if (base::apararVista(usuario).empty()) return "Falta o usuário.";
  const auto p = inteiroDoTexto(base::apararVista(porta));
  if (p && *p >= 1 && *p <= 65535) return std::nullopt;
  return "A porta precisa ser um número entre 1 e 65535.";
}

base::Tarefa<std::optional<std::string>> testarConexao(Servidor servidor, OpcoesDoTesteDeConexao opcoes) {
  const bool usouSenha = opcoes.senha && !opcoes.senha->empty();
  const std::string caminho = servidor.chave ? base::aparar(*servidor.chave) : std::string();
  const bool usouChave = !caminho.empty();

  PedidoDeConexaoSsh pedido;
  if (usouChave) {
    if (!g_file_test(caminho.c_str(), G_FILE_TEST_EXISTS)) co_return "Não achei o arquivo de chave: " + caminho;
    gchar* conteudo = nullptr;
    gsize tamanho = 0;
    GError* erro = nullptr;
    if (!g_file_get_contents(caminho.c_str(), &conteudo, &tamanho, &erro)) {
      std::runtime_error falha(std::string("keydecode: ") + (erro ? erro->message : caminho));
      if (erro) g_error_free(erro);
      co_return motivoDaFalhaDoTeste(falha, usouChave, usouSenha);
    }
    pedido.chavePrivada = std::string(conteudo, tamanho);
    g_free(conteudo);
    if (!g_utf8_validate(pedido.chavePrivada->data(), static_cast<gssize>(pedido.chavePrivada->size()), nullptr))
      co_return motivoDaFalhaDoTeste(std::runtime_error("keydecode: o arquivo não é texto"), usouChave, usouSenha);
  }
  const AbridorSsh& abridor = Terminal::abridorSsh();
  if (!abridor) co_return std::string(kSemClienteSsh);

  auto recusa = std::make_shared<std::exception_ptr>();
  pedido.servidor = servidor;
  pedido.senhaDaChave = opcoes.senhaDaChave;
  if (opcoes.senha) pedido.senha = opcoes.senha;
  pedido.conferirIdentidade = [host = servidor.host, porta = servidor.porta, recusa](std::string tipo,
                                                                                     std::string impressao) {
    return conferirIdentidadeDoTeste(host, porta, std::move(tipo), std::move(impressao), recusa);
  };

  auto corrida = std::make_shared<CorridaDoTeste>();
  {
    // Leaving this scope destroys an attempt still running at the limit;
    // what it opened closes with it.
    base::EscopoDeTarefas escopo;
    escopo.disparar(abrirNoTeste(corrida, abridor, std::move(pedido)), "testar a conexão SSH");
    escopo.disparar(esgotarNoTeste(corrida, opcoes.limite), "limite do teste SSH");
    co_await corrida->fim.esperar();
  }
  if (corrida->cliente) {
    corrida->cliente->fechar();
    corrida->cliente.reset();
    co_return std::nullopt;
  }
  if (*recusa) co_return motivoDaFalhaDoTeste(*recusa, usouChave, usouSenha);
  if (corrida->falha) co_return motivoDaFalhaDoTeste(corrida->falha, usouChave, usouSenha);
  if (corrida->acabou) co_return std::string(kSemClienteSsh);
  co_return motivoDaFalhaDoTeste(std::runtime_error("timed out: sem autenticação a tempo"), usouChave, usouSenha);
}

} // namespace zerezi
