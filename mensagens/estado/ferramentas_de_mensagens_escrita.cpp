// The two tools that act: a draft left in the conversation, and a text sent
// only after the person confirmed that very message.
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/log_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/ferramentas_de_mensagens.hpp"
#include "mensagens/estado/ferramentas_de_mensagens_apoio.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"

namespace zerezi {

namespace fm = ferramentas_de_mensagens;
using nlohmann::ordered_json;

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::_rascunhar(ordered_json args,
                                                                                   SessaoDeMensagens sessao) {
  auto busca = _achar(args, sessao);
  const ConversaMsg c = co_await std::move(busca);
  const std::string texto = fm::texto(args, "texto");
  if (base::aparar(texto).empty()) throw RecusaDaFerramentaDeMensagens("Rascunho vazio.");
  auto abertura = _bancoAberto(sessao);
  auto b = co_await std::move(abertura);
  if (!b) throw std::runtime_error("banco local indisponível");
  auto gravacao = b->guardarRascunho(c.contaId, c.id, texto, [sessao] { sessao.conferir(); });
  co_await std::move(gravacao);
  sessao.conferir();
  estado().avisarMudanca();
  const std::string nome = c.nome();
  co_return Resultado{true, "Rascunho para " + nome,
                      "Rascunho pronto na conversa com " + nome +
                          ", em Mensagens. NADA foi enviado: a pessoa revisa e envia ela mesma."};
}

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::_enviar(ordered_json args,
                                                                                SessaoDeMensagens sessao) {
  auto busca = _achar(args, sessao);
  const ConversaMsg c = co_await std::move(busca);
  const ContaMensageiro* achada = estado().contaMensageiro(c.contaId);
  if (!achada) throw RecusaDaFerramentaDeMensagens("Esta conta não está mais conectada.");
  const ContaMensageiro conta = *achada;
  if (!conta.possoResponder()) {
    co_return Resultado{false, "Sem permissão para responder",
                        "A pessoa só pode VER esta caixa; quem compartilhou não liberou responder."};
  }
  const std::string texto = fm::texto(args, "texto");
  if (base::aparar(texto).empty()) throw RecusaDaFerramentaDeMensagens("Mensagem vazia.");

  const std::string nome = c.nome();
  const auto canal = Mensageiros::de(c.canal());
  if (canal->temJanela24h() && c.janelaS(_agora()) == 0) {
    const std::string inicio = "Já passaram 24 horas desde a última mensagem de " + nome + ". Pela regra da Meta, ";
    co_return Resultado{false, "Fora da janela de 24 h",
                        canal->humanoAte7Dias()
                            ? inicio + "no " + canal->nome() +
                                  " agora só uma PESSOA pode responder (atendimento humano, até 7 dias); a IA não "
                                  "envia. Nada foi enviado."
                            : inicio + "agora só um modelo aprovado pode ser enviado — a pessoa escolhe o modelo na "
                                       "conversa, em Mensagens. Nada foi enviado."};
  }

  std::string previa = "Enviar pelo " + canal->nome() + " (" + conta.apelido() + ") para " + nome;
  if (const std::string rotulo = canal->rotuloDoId(c.id); !rotulo.empty()) previa += " (" + rotulo + ")";
  previa += ":\n\n" + texto;
  // The person's yes to this very text, whatever the capability's setting.
  auto pergunta = Permissoes::instance().perguntarAPessoa(
      Capacidade::mensagens, "[CONFIRMAÇÃO OBRIGATÓRIA — mensagem para um contato]\n" + previa);
  const bool sim = co_await std::move(pergunta);
  ContextoDeEdicao::conferir();
  auto nota = Permissoes::instance().anotar(Capacidade::mensagens, "enviar para " + nome,
                                            sim ? "envio aprovado uma vez" : "envio negado");
  co_await std::move(nota);
  if (!sim) co_return Resultado{false, "Envio cancelado", "A pessoa não confirmou. Nada foi enviado."};

  // The account that was signed in when the call began is the one that sends.
  const std::string aparelho = estado().aparelho();
  auto acao = [&]() {
    return PedidosDeCanal::enviarTexto(conta, c.id, texto, aparelho, OpcoesDoTextoDoCanal{.pelaIa = true});
  };
  auto envio = MensagensApi::executarNaSessao(sessao, acao);
  MensagemMsg m = co_await std::move(envio);
  const std::string enviada = "Enviada para " + nome + " (" + nlohmann::json(m.id).dump() + ").";

  // The message has left: a failed local copy must not read as a failed send.
  std::string falhaDaCopia;
  try {
    auto guarda = estado().guardarEnviada(m, {}, &sessao);
    co_await std::move(guarda);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falhaDaCopia = e.what();
  } catch (...) {
    falhaDaCopia = "falha desconhecida";
  }
  if (!falhaDaCopia.empty()) {
    LogLocal::instance().registrar("[mensagens] cópia local do envio da IA falhou: " + falhaDaCopia);
    co_return Resultado{true, "Enviou para " + nome,
                        enviada + " A cópia local neste aparelho falhou; a mensagem saiu mesmo assim. Não envie de "
                                  "novo."};
  }
  co_return Resultado{true, "Enviou para " + nome, enviada};
}

} // namespace zerezi
