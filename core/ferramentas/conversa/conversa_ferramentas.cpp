#include "core/ferramentas/conversa/conversa_ferramentas.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/perguntas_a_pessoa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"

namespace zerezi {
namespace {

RespostaFerramenta conversaResultado(const PedidoFerramenta& pedido, bool ok, std::string rotulo, std::string texto,
                                     std::string detalhe) {
  return Acao::com(pedido.nome, ok, std::move(rotulo), std::move(texto), std::move(detalhe)).paraOModelo(pedido.id);
}

std::string conversaArg(const nlohmann::ordered_json& args, const char* chave) {
  return base::aparar(ferramentas::textoDoArgumento(args, chave));
}

// A worker's child conversation, or a worker's own id: nobody watches it.
bool conversaEmSegundoPlano(const std::string& conversaId) {
  if (conversaId.empty()) return false;
  const auto& tarefas = Tarefas::instance();
  if (tarefas.porConversaFilha(conversaId)) return true;
  const Tarefa* t = tarefas.porId(conversaId);
  return t && t->agente;
}

bool conversaPermitirOutra(const nlohmann::ordered_json& args) {
  if (!args.is_object()) return true;
  auto it = args.find("permitir_outra");
  if (it == args.end()) return true;
  if (it->is_boolean()) return it->get<bool>();
  return !(it->is_string() && base::minusculasAscii(it->get<std::string>()) == "false");
}

base::Tarefa<RespostaFerramenta> perguntarAPessoa(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const std::string texto = conversaArg(args, "pergunta");
  if (texto.empty()) throw std::invalid_argument("Informe a pergunta.");
  const nlohmann::ordered_json semOpcoes;
  const auto it = args.is_object() ? args.find("opcoes") : args.end();
  std::vector<std::string> opcoes = PerguntasAPessoa::opcoesValidas(args.is_object() && it != args.end() ? *it : semOpcoes);

  const std::string conversaId = base::aparar(chamada.conversaId);
  const bool fundo = conversaEmSegundoPlano(conversaId);
  std::optional<std::string> resposta;
  if (!fundo) {
    PerguntaParaPessoa p;
    p.pergunta = texto;
    p.opcoes = opcoes;
    p.conversaId = conversaId;
    p.permitirOutra = conversaPermitirOutra(args);
    auto pergunta = PerguntasAPessoa::instance().perguntar(std::move(p));
    resposta = co_await std::move(pergunta);
    if (chamada.conferir) chamada.conferir();
    if (resposta && base::aparar(*resposta).empty()) resposta.reset();
  }
  if (!resposta) {
    const char* motivo = fundo ? "este trabalho roda em segundo plano, sem ninguém olhando"
                         : !PerguntasAPessoa::instance().mostrarPergunta ? "não há tela para perguntar nesta execução"
                                                                  : "a pessoa não respondeu a tempo ou fechou a pergunta";
    std::string lista;
    for (const auto& o : opcoes) lista += (lista.empty() ? "\"" : ", \"") + o + "\"";
    co_return conversaResultado(pedido, true, "Sem resposta da pessoa",
                                std::string("Ninguém pode responder agora (") + motivo +
                                    "). Não pergunte de novo: siga com a opção mais segura e reversível entre " +
                                    lista + " e diga claramente, na resposta, qual escolheu e por quê.",
                                texto);
  }
  const bool escolheu = std::find(opcoes.begin(), opcoes.end(), *resposta) != opcoes.end();
  co_return conversaResultado(
      pedido, true, "Pessoa respondeu: " + ferramentas::_cortarRotulo(*resposta),
      escolheu ? "A pessoa escolheu: \"" + *resposta + "\"."
               : "A pessoa respondeu com texto livre (fora das opções): \"" + *resposta + "\".",
      texto);
}

base::Tarefa<RespostaFerramenta> sugerirNovoChat(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  ConviteDeChat convite;
  convite.titulo = conversaArg(args, "titulo");
  convite.prompt = conversaArg(args, "prompt");
  if (convite.titulo.empty() || convite.prompt.empty())
    throw std::invalid_argument("O convite precisa de título e prompt.");
  convite.motivo = conversaArg(args, "motivo");
  convite.origem = base::aparar(chamada.conversaId);
  if (chamada.projeto) {
    convite.projeto = chamada.projeto->nome;
  } else if (const auto& atual = Projetos::instance().atual) {
    convite.projeto = atual->nome;
  }
  const auto& registrar = registroDeConvitesDeChat();
  if (!registrar)
    co_return conversaResultado(pedido, false, "Sem convites de chat",
                                "Esta janela não mostra convites de chat. Siga com o que estava fazendo.",
                                convite.titulo);
  const std::string titulo = convite.titulo;
  const std::string projeto = registrar(std::move(convite));
  const std::string local = projeto.empty() ? "" : " em " + projeto;
  co_return conversaResultado(pedido, true, "Sugeriu um chat: " + titulo,
                              "Ofereci à pessoa abrir \"" + titulo + "\"" + local +
                                  ". O card está na tela dela; quem decide abrir é ela. Siga com o que estava "
                                  "fazendo e NÃO fique esperando resposta disso.",
                              projeto.empty() ? titulo : projeto);
}

base::Tarefa<RespostaFerramenta> mandarParaOutroChat(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const std::string chat = ferramentas::textoDoArgumento(args, "chat");
  const auto entregar = Ferramentas::instance().entregarEmOutroChat;
  if (!entregar)
    co_return conversaResultado(pedido, false, "Sem entrega entre conversas",
                                "Esta versão do aplicativo não entrega entre conversas.", chat);
  auto entrega = entregar(base::aparar(chat), conversaArg(args, "mensagem"), base::aparar(chamada.conversaId));
  const std::string resposta = co_await std::move(entrega);
  if (chamada.conferir) chamada.conferir();
  if (resposta.starts_with("ok:")) {
    const std::string nome = resposta.substr(3);
    co_return conversaResultado(pedido, true, "Mandou para " + nome,
                                "Entregue em \"" + nome +
                                    "\". A outra conversa responde por conta dela; não fique esperando aqui.",
                                chat);
  }
  co_return conversaResultado(pedido, false, "Não entreguei", resposta, chat);
}

base::Tarefa<RespostaFerramenta> planoDeTrabalho(PedidoFerramenta pedido, ChamadaDeFerramenta) {
  // Nothing touches a file, but a project that shut the files door keeps it shut.
  if (Permissoes::instance().de(Capacidade::arquivos) == Permissao::negar)
    throw SemPermissao(Capacidade::arquivos, "plano de trabalho");
  const auto& args = pedido.argumentos.json();
  const auto it = args.is_object() ? args.find("passos") : args.end();
  const bool presente = args.is_object() && it != args.end() && !it->is_null();
  if (presente && !it->is_array()) throw std::invalid_argument("passos precisa ser uma lista.");
  std::vector<std::string> linhas;
  int feitos = 0;
  if (presente) {
    for (const auto& passo : *it) {
      if (!passo.is_object()) continue;
      const std::string texto = conversaArg(passo, "texto");
      if (texto.empty()) continue;
      const std::string estado = ferramentas::textoDoArgumento(passo, "estado");
      if (estado == "feito") {
        ++feitos;
        linhas.push_back("[x] " + texto);
      } else if (estado == "fazendo") {
        linhas.push_back("[>] " + texto);
      } else {
        linhas.push_back("[ ] " + texto);
      }
    }
  }
  if (linhas.empty()) throw std::invalid_argument("O plano precisa de pelo menos um passo.");
  std::string texto;
  for (const auto& l : linhas) texto += (texto.empty() ? "" : "\n") + l;
  const std::string total = std::to_string(linhas.size());
  co_return conversaResultado(pedido, true, "Plano: " + std::to_string(feitos) + "/" + total,
                              std::move(texto), total + " passos");
}


} // namespace

std::function<std::string(ConviteDeChat)>& registroDeConvitesDeChat() {
  static std::function<std::string(ConviteDeChat)> f;
  return f;
}

void registrarFerramentasDeConversa() {
  registrarCorpoDoCatalogo("perguntar_a_pessoa", perguntarAPessoa);
  registrarCorpoDoCatalogo("sugerir_novo_chat", sugerirNovoChat);
  registrarCorpoDoCatalogo("mandar_para_outro_chat", mandarParaOutroChat);
  registrarCorpoDoCatalogo("plano_de_trabalho", planoDeTrabalho);
}

} // namespace zerezi
