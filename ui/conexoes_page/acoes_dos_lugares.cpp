// What the person does to a place of the connections page: add one, connect,
// disconnect, start a conversation there, edit, rename, duplicate, remove.
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/espaco_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/conexoes_page/conexoes_page.hpp"
#include "ui/conexoes_page/lista_de_conexoes.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/terminal/terminal_view.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

std::string aparadoNasAcoes(const std::string& s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return "";
  return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

} // namespace

base::Tarefa<void> ListaDeConexoes::agir(LugarDeTrabalho lugar, AcaoDoLugar acao, GtkWidget* contexto) {
  std::optional<Projeto> projeto;
  std::optional<std::string> pasta;
  if (auto it = projetosDoLugar.find(lugar.id); it != projetosDoLugar.end()) projeto = it->second;
  if (auto it = pastasDoLugar.find(lugar.id); it != pastasDoLugar.end()) pasta = it->second;
  switch (acao) {
  case AcaoDoLugar::conectar: {
    if (!projeto) co_return;
    const auto sessao = nuvem->sessaoDe(*projeto);
    if (sessao && sessao->value("estado", "") == "ligada") {
      auto anexo = nuvem->anexar(*projeto, *sessao);
      co_await std::move(anexo);
    } else {
      auto conexao = conectar(*projeto);
      co_await std::move(conexao);
    }
    break;
  }
  case AcaoDoLugar::desconectar: {
    if (!projeto) co_return;
    if (projeto->hospedadoNaNuvem()) {
      auto tirar = nuvem->tirarDaNuvem(*projeto);
      co_await std::move(tirar);
    } else if (Terminal* t = terminalDe(*projeto)) {
      t->desconectar();
    }
    break;
  }
  case AcaoDoLugar::conversa: {
    if (const auto daqui = salasDe(lugar.id); !daqui.empty()) {
      auto abertura = abrirChatCompartilhado(raiz, daqui.front()->id);
      co_await std::move(abertura);
      co_return;
    }
    if (projeto) {
      if (!Projetos::instance().daquiMesmo(*projeto)) {
        avisar(t("Esta pasta pertence a outro aparelho."));
        co_return;
      }
      if (!Projetos::instance().porNomeUnico(projeto->nome)) {
        avisar(t("Há lugares com o mesmo nome. Abra Conexões e selecione o destino."));
        co_return;
      }
    }
    OpcoesDaNovaConversa o;
    if (projeto)
      o.projeto = projeto->nome;
    else if (pasta)
      o.projeto = *pasta;
    auto nova = operacoesDaBiblioteca(app).newConversation(std::move(o));
    co_await std::move(nova);
    if (vivo) irAoChat();
    co_return;
  }
  case AcaoDoLugar::editar:
  case AcaoDoLugar::duplicar: {
    if (!projeto) co_return;
    auto formulario = novoSsh(contexto, *projeto);
    co_await std::move(formulario);
    break;
  }
  case AcaoDoLugar::renomear: {
    if (!projeto) co_return;
    acoes::PedidoDeTexto pedido;
    pedido.nome = "renomear-conexao";
    pedido.titulo = t("Renomear esta conexão");
    pedido.valor = projeto->apelido;
    pedido.confirmar = t("Salvar");
    pedido.limite = 60;
    auto pergunta = acoes::pedirTexto(contexto, std::move(pedido));
    const auto texto = co_await std::move(pergunta);
    if (!texto) co_return;
    auto renomear = Projetos::instance().renomearConexao(*projeto, *texto);
    co_await std::move(renomear);
    auto sincronia = espacoDaConta(app).sincronizarEspaco();
    co_await std::move(sincronia);
    break;
  }
  case AcaoDoLugar::remover: {
    if (projeto) {
      auto exclusao = excluir(*projeto, contexto);
      co_await std::move(exclusao);
    } else if (pasta) {
      avisar(t("Gerencie esta pasta na lista de conversas."));
      co_return;
    } else {
      co_return;
    }
    break;
  }
  }
  refazer();
}

base::Tarefa<void> ListaDeConexoes::adicionar(AbaDeLugares aba, GtkWidget* contexto) {
  switch (aba) {
  case AbaDeLugares::ssh: {
    auto f = novoSsh(contexto, std::nullopt);
    co_await std::move(f);
    co_return;
  }
  case AbaDeLugares::projetos:
  case AbaDeLugares::pastas: {
    auto f = abrirPasta(contexto);
    co_await std::move(f);
    co_return;
  }
  case AbaDeLugares::compartilhadas: {
    auto f = compartilhadas(contexto);
    co_await std::move(f);
    co_return;
  }
  case AbaDeLugares::todas: break;
  }
  std::vector<pastas::OpcaoDoMenu> opcoes = {
      {"pasta-de-conversas", t("Nova pasta de conversas"), "", "folder-new-symbolic"},
      {"ssh", t("Adicionar servidor SSH"), "", "network-server-symbolic"},
      {"projeto", t("Criar projeto"), "", "view-grid-symbolic"},
      {"pasta", t("Abrir pasta"), "", "folder-symbolic"},
      {"compartilhada", t("Conectar a um PC compartilhado"), "", "computer-symbolic"},
  };
  auto escolha = acoes::escolherNoMenu(contexto, std::move(opcoes), {}, "adicionar-");
  const auto valor = co_await std::move(escolha);
  if (!valor || !vivo) co_return;
  contexto = raiz;
  if (*valor == "pasta-de-conversas") {
    auto f = novaPasta(contexto);
    co_await std::move(f);
    co_return;
  }
  const AbaDeLugares destino = *valor == "ssh"       ? AbaDeLugares::ssh
                               : *valor == "projeto" ? AbaDeLugares::projetos
                               : *valor == "pasta"   ? AbaDeLugares::pastas
                                                     : AbaDeLugares::compartilhadas;
  auto f = adicionar(destino, contexto);
  co_await std::move(f);
}

base::Tarefa<void> ListaDeConexoes::abrirPasta(GtkWidget* contexto) {
  auto escolha = conexoes_page::escolhas().pasta(contexto);
  const auto caminho = co_await std::move(escolha);
  if (!caminho) co_return;
  Projeto p;
  const auto barra = caminho->find_last_of('/');
  p.nome = barra == std::string::npos ? *caminho : caminho->substr(barra + 1);
  p.caminho = *caminho;
  p.onde = OndeMora::local;
  p.porta = 22;
  p.dono = nomeDoAparelho;
  auto registro = Projetos::instance().registrarSemAbrir(std::move(p));
  co_await std::move(registro);
  refazer();
}

base::Tarefa<void> ListaDeConexoes::compartilhadas(GtkWidget* contexto) {
  auto painel = conexoes_page::escolhas().pastaDeOutroAparelho(contexto);
  auto projeto = co_await std::move(painel);
  if (projeto) {
    auto registro = Projetos::instance().registrarSemAbrir(std::move(*projeto));
    co_await std::move(registro);
  }
  refazer();
}

base::Tarefa<void> ListaDeConexoes::novaPasta(GtkWidget* contexto) {
  acoes::PedidoDeTexto pedido;
  pedido.nome = "nova-pasta-de-conversas";
  pedido.titulo = t("Nova pasta de conversas");
  pedido.confirmar = t("Salvar");
  pedido.limite = 60;
  auto pergunta = acoes::pedirTexto(contexto, std::move(pedido));
  const auto texto = co_await std::move(pergunta);
  if (!texto) co_return;
  const std::string nome = aparadoNasAcoes(*texto);
  if (nome.empty()) co_return;
  auto criar = listaDeConversas(app).criarPasta(nome);
  co_await std::move(criar);
  refazer();
}

base::Tarefa<void> ListaDeConexoes::novoSsh(GtkWidget* contexto, std::optional<Projeto> pre) {
  Terminal& avulso = Terminais::instance().de("");
  if (avulso.conectado()) {
    auto pergunta = acoes::perguntar(contexto, "substituir-sessao-avulsa", t("Substituir a sessão avulsa?"),
                                     t("A sessão avulsa atual será desconectada. As conversas não serão alteradas."),
                                     {acoes::BotaoDoDialogo{t("Continuar"), "continuar", true}});
    const auto resposta = co_await std::move(pergunta);
    if (resposta != "continuar" || !vivo) co_return;
    // The row that asked may have been drawn again meanwhile.
    contexto = raiz;
  }
  auto formulario = conexoes_page::escolhas().formularioSsh(contexto, pre ? &*pre : nullptr);
  const bool ligou = co_await std::move(formulario);
  if (ligou) refazer();
}

base::Tarefa<void> ListaDeConexoes::conectar(Projeto projeto) {
  std::optional<std::string> conversa;
  const auto& atual = nucleo(app).current;
  if (atual && atual->projeto == projeto.nome) {
    const auto unico = Projetos::instance().porNomeUnico(projeto.nome);
    if (unico && unico->identidadeNoCatalogo() == projeto.identidadeNoCatalogo()) conversa = atual->id();
  }
  if (!conversa) {
    auto formulario = conexoes_page::escolhas().formularioSsh(raiz, &projeto);
    const bool ligou = co_await std::move(formulario);
    if (ligou) refazer();
    co_return;
  }
  OpcoesDaConexaoRemota o;
  o.forcar = true;
  o.identidadeProjeto = projeto.identidadeNoCatalogo();
  auto conexao = projetosRemotos(app).conectarProjetoRemoto(*conversa, projeto.nome, std::move(o));
  const bool ligou = co_await std::move(conexao);
  if (!vivo) co_return;
  if (ligou) {
    refazer();
    co_return;
  }
  Terminal& terminal = Terminais::instance().de(*conversa);
  const std::string falha = terminal.erro ? aparadoNasAcoes(*terminal.erro) : "";
  esconderAvisos();
  AvisoNoTopo aviso;
  aviso.texto = falha.empty() ? t("Não encontrei uma credencial SSH configurada para esta conexão.") : t(falha);
  aviso.persistente = true;
  aviso.rotuloDaAcao = t("Corrigir credencial");
  aviso.acao = [this, projeto] {
    seguro(
        [](ListaDeConexoes* l, Projeto p) -> base::Tarefa<void> {
          auto formulario = conexoes_page::escolhas().formularioSsh(l->raiz, &p);
          co_await std::move(formulario);
        }(this, projeto),
        "corrigir a credencial");
  };
  avisarNoTopo(raiz, std::move(aviso));
}

base::Tarefa<void> ListaDeConexoes::excluir(Projeto projeto, GtkWidget* contexto) {
  auto pergunta = acoes::perguntar(
      contexto, "excluir-conexao", t("Excluir conexão?"),
      // clang-format off
      t("As conversas desta conexão NÃO são apagadas: elas continuam na sua conta e voltam para cá se você cadastrar a conexão de novo."),
      // clang-format on
      {acoes::BotaoDoDialogo{t("Excluir"), "excluir", true, true}});
  const auto resposta = co_await std::move(pergunta);
  if (resposta != "excluir") co_return;
  if (projeto.hospedadoNaNuvem()) {
    auto tirar = nuvem->tirarDaNuvem(projeto, true);
    // A connection the cloud still holds is not forgotten.
    const bool solto = co_await std::move(tirar);
    if (!solto) {
      avisar(t("Não foi possível concluir a ação. Tente novamente."));
      co_return;
    }
    if (const auto atual = Projetos::instance().porNome(projeto.nome)) projeto = *atual;
  }
  if (projeto.remoto()) {
    // The password of that server, remembered or stored, and its key path go with it.
    Store& store = nucleo(app).store;
    bool esquecida = false;
    try {
      auto esquecer =
          Terminal::esquecerSenha(store, Servidor{projeto.nome, projeto.host, projeto.porta, projeto.usuario, std::nullopt});
      co_await std::move(esquecer);
      esquecida = true;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // A password the secret store cannot delete is no reason to keep the connection.
    }
    if (!esquecida) {
      auto caminho = store.deleteSshKeyPath(projeto.host, projeto.porta, projeto.usuario);
      co_await std::move(caminho);
    }
  }
  auto esquecer = projetosRemotos(app).esquecerConexao(projeto);
  co_await std::move(esquecer);
  refazer();
}

void ListaDeConexoes::entrar(Terminal& terminal) {
  Navegador* n = raiz ? navegadorDe(raiz) : nullptr;
  if (!n) n = Navegador::raiz();
  if (!n) return;
  const auto id = Terminais::instance().idDe(terminal);
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, "conexoes-terminal");
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 8);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "conexoes-terminal-voltar", t("Voltar"));
  gtk::aoClicar(voltar, [voltar] {
    if (Navegador* n = navegadorDe(voltar)) n->desempilhar();
  });
  gtk_box_pack_start(GTK_BOX(barra), voltar, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(terminal.titulo().c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), TerminalView(id.value_or("")), TRUE, TRUE, 0);
  gtk_widget_show_all(pagina);
  n->empilhar(pagina);
}

void ListaDeConexoes::irAoChat() {
  // The chat is the first page, under whatever the rail or the settings opened.
  if (TelasNoLayout::instance().atual()) TelasNoLayout::fechar();
  if (Navegador* n = Navegador::raiz()) n->voltarAoPrimeiro();
}

} // namespace zerezi
