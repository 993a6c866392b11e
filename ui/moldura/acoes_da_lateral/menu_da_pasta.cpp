#include "ui/moldura/acoes_da_lateral/menu_da_pasta.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <optional>

#include "app/biblioteca/operacoes_privado.hpp"
#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/estado/familias/espaco_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/pastas/menu_da_pasta.hpp"
#include "app/pastas/renomear_conexao.hpp"
#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/menus/largura.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::acoes {

namespace {

using Vivo = base::ObjetoG<GtkWidget>;

Vivo segurar(GtkWidget* w) { return Vivo::referenciar(w); }
bool naTela(const Vivo& w) { return w && aindaNaTela(w.get()); }

bool temAcao(const std::string& valor) {
  const auto& g = GanchosDasAcoes::instance();
  if (valor == "detalhes") return static_cast<bool>(g.fichaDaPasta);
  if (valor == "arquivos") return static_cast<bool>(g.gerenciarArquivos);
  if (valor == "compartilhar") return static_cast<bool>(g.compartilharPasta);
  if (valor == "localizar") return static_cast<bool>(g.localizarPasta);
  return true;
}

bool conectadoA(const Projeto& p) {
  Terminal* t = Terminais::instance().terminalEm(p.host, p.usuario, p.porta);
  return t && t->conectado();
}

// The dropdown: a title row and one button per entry, with its subtitle.
base::Tarefa<std::optional<std::string>> escolherNoDropdown(GtkWidget* cabecalho, const std::string& nome, bool ssh,
                                                            const std::vector<pastas::OpcaoDoMenu>& opcoes) {
  auto escolha = std::make_shared<std::optional<std::string>>();
  auto construtor = [&, escolha](std::function<void()> fechar) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(caixa, "menu-da-pasta");
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 6);
    GtkWidget* titulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(titulo),
                       gtk_image_new_from_icon_name(ssh ? "network-server-symbolic" : "folder-symbolic",
                                                    GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(nullptr);
    gchar* negrito = g_markup_printf_escaped("<b>%s</b>", nome.c_str());
    gtk_label_set_markup(GTK_LABEL(rotulo), negrito);
    g_free(negrito);
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_box_pack_start(GTK_BOX(titulo), rotulo, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 4);
    for (const auto& o : opcoes) {
      GtkWidget* b = gtk_button_new();
      gtk_widget_set_name(b, ("menu-pasta-item-" + o.valor).c_str());
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(o.icone.c_str(), GTK_ICON_SIZE_MENU), FALSE,
                         FALSE, 0);
      GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      GtkWidget* r = gtk_label_new(o.rotulo.c_str());
      gtk_label_set_xalign(GTK_LABEL(r), 0);
      if (o.perigo) gtk_style_context_add_class(gtk_widget_get_style_context(r), "error");
      gtk_box_pack_start(GTK_BOX(textos), r, FALSE, FALSE, 0);
      if (!o.subtitulo.empty()) {
        GtkWidget* s = gtk_label_new(o.subtitulo.c_str());
        gtk_label_set_xalign(GTK_LABEL(s), 0);
        gtk_label_set_line_wrap(GTK_LABEL(s), TRUE);
        gtk_style_context_add_class(gtk_widget_get_style_context(s), "dim-label");
        gtk_box_pack_start(GTK_BOX(textos), s, FALSE, FALSE, 0);
      }
      gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(b), linha);
      gtk::aoClicar(b, [escolha, valor = o.valor, fechar] {
        *escolha = valor;
        fechar();
      });
      gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    }
    return caixa;
  };
  largura::OpcoesDoDropdown tamanho{.largura = 340, .alturaMax = 430};
  auto dropdown = largura::abrirDropdown(cabecalho, construtor, tamanho);
  co_await std::move(dropdown);
  co_return *escolha;
}

} // namespace

std::set<std::string>& reconectando() {
  static std::set<std::string> s;
  return s;
}

base::Tarefa<void> menuDaPasta(AppState& estado, GtkWidget* cabecalho, std::string nome, LugarDoMenu lugar) {
  Vivo cab = segurar(cabecalho);
  Vivo lateral = segurar(lateralDe(cabecalho));
  const auto projeto = Projetos::instance().porNome(nome);
  const auto cond = pastas::condicoesDaPasta(projeto ? &*projeto : nullptr, projeto && conectadoA(*projeto),
                                             Projetos::esteAparelho());
  auto opcoes = pastas::opcoesDaPasta(cond, lugar.noPonteiro);
  std::erase_if(opcoes, [](const pastas::OpcaoDoMenu& o) { return !temAcao(o.valor); });
  std::optional<std::string> valor;
  if (lugar.noPonteiro) {
    auto menu = escolherNoMenu(cabecalho, opcoes, lugar, "menu-pasta-item-");
    valor = co_await std::move(menu);
  } else {
    auto dropdown = escolherNoDropdown(cabecalho, nome, cond.ssh, opcoes);
    valor = co_await std::move(dropdown);
  }
  if (!valor || !naTela(cab) || !naTela(lateral)) co_return;
  // The card points at its folder; the other actions outlive a rebuilt header.
  auto acao = acaoDaPasta(estado, *valor == "detalhes" ? cab.get() : lateral.get(), *valor, nome);
  co_await std::move(acao);
}

base::Tarefa<void> acaoDaPasta(AppState& estado, GtkWidget* origem, std::string valor, std::string nome) {
  Vivo vivo = segurar(origem);
  const auto projeto = Projetos::instance().porNome(nome);
  auto& g = GanchosDasAcoes::instance();
  if (valor == "renomear") {
    auto renomear = renomearPasta(estado, origem, nome);
    co_await std::move(renomear);
    co_return;
  }
  if (valor == "excluir") {
    auto exclusao = excluirPasta(estado, origem, nome);
    co_await std::move(exclusao);
    co_return;
  }
  if (valor == "detalhes") {
    if (g.fichaDaPasta) {
      const auto it = listaDeConversas(estado).contagemPorProjeto.find(nome);
      const int n = it != listaDeConversas(estado).contagemPorProjeto.end() ? static_cast<int>(it->second) : 0;
      g.fichaDaPasta(origem, nome, projeto ? &*projeto : nullptr, n);
    }
    co_return;
  }
  if (valor == "sincronizar") {
    auto sincronizar = espacoDaConta(estado).sincronizarEspaco();
    co_await std::move(sincronizar);
    if (naTela(vivo)) avisar(origem, t("Sincronizado."));
    co_return;
  }
  if (!projeto) co_return;
  if (valor == "remover-lista") {
    auto esquecer = projetosRemotos(estado).esquecerConexao(*projeto);
    co_await std::move(esquecer);
  } else if (valor == "localizar") {
    if (g.localizarPasta) {
      auto localizar = g.localizarPasta(origem, *projeto);
      co_await std::move(localizar);
    }
  } else if (valor == "abrir-pasta") {
    abrirPastaNoSistema(origem, *projeto);
  } else if (valor == "arquivos") {
    if (g.gerenciarArquivos && naTela(vivo)) g.gerenciarArquivos(origem, *projeto);
  } else if (valor == "reconectar") {
    auto reconectar = reconectarPasta(estado, origem, *projeto);
    co_await std::move(reconectar);
  } else if (valor == "compartilhar") {
    if (g.compartilharPasta) g.compartilharPasta(origem, projeto->caminho);
  }
}

base::Tarefa<void> renomearPasta(AppState& estado, GtkWidget* origem, std::string nome) {
  Vivo vivo = segurar(origem);
  const auto guarda = biblioteca::GuardaDaConta::de(estado);
  auto valendo = [&] { return guarda.vale() && naTela(vivo); };
  PedidoDeTexto pedido{.nome = "dialogo-renomear-pasta", .titulo = t("Renomear pasta"), .valor = nome,
                       .confirmar = t("Renomear")};
  auto dialogo = pedirTexto(origem, std::move(pedido));
  auto resposta = co_await std::move(dialogo);
  const std::string novo = base::aparar(resposta.value_or(""));
  if (novo.empty() || novo == nome || !valendo()) co_return;
  auto renomear = listaDeConversas(estado).renomearPasta(nome, novo);
  co_await std::move(renomear);
}

base::Tarefa<void> excluirPasta(AppState& estado, GtkWidget* origem, std::string nome) {
  Vivo vivo = segurar(origem);
  const auto guarda = biblioteca::GuardaDaConta::de(estado);
  auto valendo = [&] { return guarda.vale() && naTela(vivo); };
  const auto motivo = listaDeConversas(estado).porQueNaoExcluir(nome);
  if (!motivo) {
    std::vector<BotaoDoDialogo> botoes = {{.rotulo = t("Excluir"), .resposta = "excluir", .preenchido = true, .perigo = true}};
    auto pergunta = perguntar(origem, "dialogo-excluir-pasta", t("Excluir pasta?"), pastas::textoDaPastaVazia(nome),
                                std::move(botoes));
    auto r = co_await std::move(pergunta);
    if (!r || !valendo()) co_return;
    auto exclusao = listaDeConversas(estado).excluirPasta(nome);
    auto falha = co_await std::move(exclusao);
    if (falha && valendo()) avisar(origem, t(*falha));
    co_return;
  }
  if (!valendo()) co_return;
  const int n = listaDeConversas(estado).conversasNaPasta(nome);
  if (n < 1) {
    std::vector<BotaoDoDialogo> botoes = {{.rotulo = t("Entendi"), .resposta = "entendi", .preenchido = true}};
    auto pergunta = perguntar(origem, "dialogo-nao-da-para-excluir", t("Não dá para excluir"), t(*motivo),
                              std::move(botoes), ComCancelar::nao);
    co_await std::move(pergunta);
    co_return;
  }
  std::vector<BotaoDoDialogo> botoes = {{.rotulo = t("Tirar da pasta e excluir"), .resposta = "tirar"},
                                        {.rotulo = t("Excluir tudo"), .resposta = "levar", .perigo = true}};
  auto pergunta = perguntar(origem, "dialogo-pasta-com-conversas", t("Esta pasta tem conversas dentro"),
                              pastas::textoDaPastaComConversas(nome, n), std::move(botoes));
  auto r = co_await std::move(pergunta);
  if (!r || !valendo()) co_return;
  if (*r == "tirar") {
    auto tirar = listaDeConversas(estado).tirarConversasDaPasta(nome);
    co_await std::move(tirar);
  }
  auto exclusao = listaDeConversas(estado).excluirPasta(nome, *r == "levar");
  auto falha = co_await std::move(exclusao);
  if (falha && valendo()) avisar(origem, t(*falha));
}

base::Tarefa<void> reconectarPasta(AppState& estado, GtkWidget* origem, Projeto projeto) {
  Vivo vivo = segurar(origem);
  const auto guarda = biblioteca::GuardaDaConta::de(estado);
  auto valendo = [&] { return guarda.vale() && naTela(vivo); };
  const std::string nome = projeto.nome;
  Servidor servidor{.apelido = nome, .host = projeto.host, .porta = projeto.porta, .usuario = projeto.usuario,
                    .chave = projeto.chave.empty() ? std::nullopt : std::optional<std::string>(projeto.chave)};
  auto completar = listaDeConversas(estado).completarPasta("p:" + nome);
  co_await std::move(completar);
  std::optional<std::string> conversa;
  if (nucleo(estado).current && nucleo(estado).current->projeto == nome) {
    conversa = nucleo(estado).current->id();
  } else {
    std::int64_t ultima = 0;
    for (const auto& c : listaDeConversas(estado).conversations) {
      if (c.projeto == nome && (!conversa || c.updatedAt > ultima)) {
        conversa = c.id();
        ultima = c.updatedAt;
      }
    }
  }
  Terminal& terminal = Terminais::instance().de(conversa.value_or(""));
  reconectando().insert(nome);
  nucleo(estado).notifyListeners();
  struct Fim {
    AppState& estado;
    std::string nome;
    ~Fim() {
      reconectando().erase(nome);
      nucleo(estado).notifyListeners();
    }
  } fim{estado, nome};
  bool conectou = false;
  if (!conversa) {
    if (!valendo()) co_return;
    auto& g = GanchosDasAcoes::instance();
    if (g.conectarSsh) {
      auto formulario = g.conectarSsh(origem, terminal, servidor);
      conectou = co_await std::move(formulario);
    } else {
      try {
        auto conexao = terminal.conectar(servidor);
        co_await std::move(conexao);
        conectou = true;
      } catch (const std::exception&) {
        conectou = false;
      }
    }
  } else {
    OpcoesDaConexaoRemota opcoes{.forcar = true};
    auto conexao = projetosRemotos(estado).conectarProjetoRemoto(*conversa, nome, opcoes);
    conectou = co_await std::move(conexao);
  }
  if (conectou || !valendo()) co_return;
  const std::string motivo = terminal.erro && !base::aparar(*terminal.erro).empty()
                                 ? *terminal.erro
                                 : std::string(t("Não consegui conectar e o servidor não disse por quê."));
  esconderAvisos(origem);
  AvisoNoTopo aviso;
  aviso.texto = std::string(t("Não consegui reconectar")) + ": " + t(motivo);
  aviso.persistente = true;
  auto& g = GanchosDasAcoes::instance();
  if (terminal.tipoDaFalha == TipoDaFalhaSsh::credencial && g.conectarSsh) {
    aviso.rotuloDaAcao = t("Corrigir credencial");
    aviso.acao = [origem = std::make_shared<Vivo>(segurar(origem)), id = conversa.value_or(""), servidor] {
      if (!naTela(*origem)) return;
      Terminal& alvo = Terminais::instance().de(id);
      base::disparar(GanchosDasAcoes::instance().conectarSsh(origem->get(), alvo, servidor), "corrigir credencial");
    };
  } else {
    aviso.rotuloDaAcao = t("Tentar de novo");
    aviso.acao = [&estado, origem = std::make_shared<Vivo>(segurar(origem)), projeto] {
      if (!naTela(*origem)) return;
      base::disparar(reconectarPasta(estado, origem->get(), projeto), "reconectar pasta");
    };
  }
  avisarNoTopo(origem, std::move(aviso));
}

void abrirPastaNoSistema(GtkWidget* origem, const Projeto& projeto) {
  auto& g = GanchosDasAcoes::instance();
  const auto r = cartoes::abrirPasta(projeto.caminho, g.lancar ? g.lancar : cartoes::lancarDesanexado);
  if (r == cartoes::AberturaDaPasta::naoEncontrada) avisar(origem, t("Pasta não encontrada"));
  else if (r == cartoes::AberturaDaPasta::falhou) avisar(origem, t("Não consegui abrir a pasta"));
}

base::Tarefa<void> renomearConexao(GtkWidget* origem, Projeto projeto) {
  Vivo vivo = segurar(origem);
  std::string nota = t("Em branco, volta a ser \"%s\".");
  if (auto pos = nota.find("%s"); pos != std::string::npos) nota.replace(pos, 2, projeto.nome);
  PedidoDeTexto pedido{.nome = "dialogo-renomear-conexao",
                       .titulo = t("Renomear esta conexão"),
                       .valor = projeto.apelido,
                       .dica = projeto.nome,
                       .rotulo = t("Nome que você vê"),
                       .nota = nota,
                       .confirmar = t("Salvar"),
                       .limite = 60};
  auto dialogo = pedirTexto(origem, std::move(pedido));
  auto resposta = co_await std::move(dialogo);
  if (!resposta || !naTela(vivo)) co_return;
  try {
    auto renomear = pastas::renomearConexao(projeto, *resposta);
    co_await std::move(renomear);
  } catch (const std::exception& e) {
    if (naTela(vivo)) avisar(origem, e.what(), false);
  }
}

} // namespace zerezi::acoes
