// The project panel itself: which project it shows, following the state, and
// the layout of its explorer beside or instead of its editor.
#include "ui/projeto_painel/projeto_painel.hpp"

#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/arvore_do_explorador.hpp"
#include "core/area_trabalho/cobertura_lcov.hpp"
#include "core/area_trabalho/copias_temporarias.hpp"
#include "core/area_trabalho/editor_do_projeto.hpp"
#include "core/area_trabalho/problemas_do_editor.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/diferencas/diff_de_linhas.hpp"
#include "core/documentos/documentos.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/governanca/conclusao/leitor_resultado_testes.hpp"
#include "core/ide_externa/ide_externa.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "core/inteligencia/lsp_sessao.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/inteligencia/observacao_ide.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/entrada_desktop/soltar_arquivos_desktop.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/menus/largura.hpp"
#include "ui/memoria_projeto_executor/memoria_do_executor.hpp"
#include "ui/previa/barra_editor_previa.hpp"
#include "ui/previa/previa_page.hpp"
#include "ui/projeto_painel/acoes_do_projeto.hpp"
#include "ui/projeto_painel/area_de_codigo.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::projeto_painel {

namespace {

void instalarEstiloDoProjetoPainel() {
  static bool instalado = false;
  if (instalado) return;
  instalado = gtk::instalarCss(".projeto-barra { min-height: 36px; padding: 0 6px 0 10px; "
                               "border-bottom: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".projeto-faixa-erro { background-color: alpha(@error_color, 0.14); color: @error_color; "
                               "padding: 6px 10px; }\n"
                               ".editor-barra { min-height: 34px; padding: 0 6px 0 10px; "
                               "border-bottom: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".editor-breadcrumb button { padding: 0 4px; min-height: 24px; font-size: 11.5px; }\n"
                               ".editor-ligado { color: @theme_selected_bg_color; }\n"
                               ".editor-status { padding: 0 10px; font-size: 11.5px; "
                               "border-top: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".editor-status button { padding: 0 6px; min-height: 22px; }\n"
                               ".editor-sem-problemas { color: #1F9D55; }\n"
                               ".editor-com-problemas { color: @error_color; }\n"
                               ".cartao-do-arrasto { background-color: @theme_base_color; border-radius: 8px; "
                               "padding: 4px 10px; border: 1px solid alpha(@theme_fg_color, 0.15); }\n"
                               ".mudanca-emblema { border-radius: 4px; padding: 0 4px; font-size: 10px; font-weight: bold; }\n"
                               ".mudanca-a { color: #1F9D55; background-color: alpha(#1F9D55, 0.11); }\n"
                               ".mudanca-m { color: #D97706; background-color: alpha(#D97706, 0.11); }\n"
                               ".mudanca-d { color: @error_color; background-color: alpha(@error_color, 0.11); }\n");
}

} // namespace

std::string semPrefixoDeErro(std::string s) {
  for (const char* p : {"Exception: ", "Bad state: "})
    if (s.starts_with(p)) s = s.substr(std::strlen(p));
  return s;
}

std::string identidadeDoPainel(const std::optional<Projeto>& p) {
  if (!p) return {};
  const char* onde = p->onde == OndeMora::ssh ? "ssh" : p->onde == OndeMora::rede ? "rede" : "local";
  return std::string(onde) + "|" + p->host + "|" + std::to_string(p->porta) + "|" + p->caminho + "|" + p->dono;
}

char separadorDoPainel(const Projeto& p) {
  return p.onde == OndeMora::local || !caminhoPareceWindows(p.caminho) ? '/' : '\\';
}

// Another side panel takes this one's place, and this panel's running tasks
// go with it: the switch waits until the task that asks for it is done.
void mostrarPainelDepois(Painel painel) {
  g_idle_add(
      +[](gpointer d) -> gboolean {
        AreaTrabalho::instance().mostrarPainelEm(static_cast<Painel>(GPOINTER_TO_INT(d)));
        return G_SOURCE_REMOVE;
      },
      GINT_TO_POINTER(static_cast<int>(painel)));
}

bool VivoDoPainel::naTela() const { return p->raiz != nullptr; }

std::optional<Projeto> PainelDoProjeto::projeto() const {
  if (campos.projeto) return campos.projeto;
  Projetos& ps = Projetos::instance();
  if (campos.conversaId.empty()) {
    if (ps.portao.naCercaDaDazudir && ps.portao.naCercaDaDazudir()) return std::nullopt;
    return ps.atual;
  }
  const auto& n = nucleo(estado);
  const std::string nome = nomeProjetoDaConversa(listaDeConversas(estado).conversations,
                                                 n.current ? &*n.current : nullptr, campos.conversaId);
  if (nome.empty()) return std::nullopt;
  return ps.porNome(nome);
}

bool PainelDoProjeto::podeEditar() const {
  const auto& a = Projetos::instance().portao.ajuste;
  return a && a() == PortaoDeArquivos::Ajuste::permitir && !ocupado;
}

bool PainelDoProjeto::negado() const {
  const auto& a = Projetos::instance().portao.ajuste;
  return a && a() == PortaoDeArquivos::Ajuste::negar;
}

void PainelDoProjeto::mudou() {
  if (!raiz) return;
  const auto p = projeto();
  const std::string identidade = identidadeDoPainel(p);
  if (identidade != identidadeAtual) {
    identidadeAtual = identidade;
    soltarLigacoes();
    filhos.clear();
    pastasAbertas.clear();
    if (p) escopo.disparar(recarregarRaiz(), "listar o projeto");
  }
  reconstruir();
}

void PainelDoProjeto::ouvirTerminal() {
  if (campos.conversaId.empty()) return;
  Terminal* t = &Terminais::instance().de(campos.conversaId);
  if (t == terminal) return;
  pararTerminal();
  terminal = t;
  terminalConectado = t->conectado();
  ouvinteTerminal = t->adicionarOuvinte([this] { terminalMudou(); });
}

void PainelDoProjeto::pararTerminal() {
  if (terminal && ouvinteTerminal && Terminais::instance().existente(campos.conversaId) == terminal)
    terminal->removerOuvinte(ouvinteTerminal);
  terminal = nullptr;
  ouvinteTerminal = 0;
}

void PainelDoProjeto::terminalMudou() {
  if (!raiz) return;
  const bool agora = terminal && Terminais::instance().existente(campos.conversaId) == terminal && terminal->conectado();
  if (agora == terminalConectado) return;
  terminalConectado = agora;
  soltarLigacoes(agora);
  const auto p = projeto();
  if (!p || p->onde != OndeMora::ssh) return;
  if (agora) {
    escopo.disparar(recarregarRaiz(), "listar o projeto");
  } else {
    erroArvore = t("Conecte o terminal no servidor para ver os arquivos.");
    reconstruir();
  }
}

base::Tarefa<void> PainelDoProjeto::navegarParaPasta(std::string pasta, bool fecharEditorAntes) {
  VivoDoPainel vivo{this};
  if (fecharEditorAntes) {
    auto pode = podeFecharEditor();
    if (!co_await std::move(pode) || !vivo.naTela()) co_return;
    limparEditor();
  }
  auto p = projeto();
  if (!p) co_return;
  for (const auto& a : explorador::ancestraisDaPasta(p->caminho, pasta, separadorDoPainel(*p))) {
    if (a == p->caminho) continue;
    pastasAbertas.insert(a);
    if (!filhos.count(a)) {
      auto r = recarregarPasta(a);
      co_await std::move(r);
      if (!vivo.naTela()) co_return;
    }
  }
  selecionado = pasta;
  reconstruir();
}

base::Tarefa<void> PainelDoProjeto::fecharProjeto() {
  VivoDoPainel vivo{this};
  auto pode = podeFecharEditor();
  if (!co_await std::move(pode) || !vivo.naTela()) co_return;
  limparEditor();
  soltarLigacoes();
  if (isolado()) {
    if (campos.aoFechar) campos.aoFechar();
  } else {
    auto f = Projetos::instance().fechar();
    co_await std::move(f);
  }
}

// The folder chosen from a conversation's empty panel becomes that
// conversation's project, whether or not it has talked already.
base::Tarefa<void> PainelDoProjeto::guardarProjetoNaConversa() {
  const auto& atual = Projetos::instance().atual;
  if (campos.conversaId.empty() || !atual) co_return;
  auto mover = projetosDasConversas(estado).moverParaProjeto(campos.conversaId, atual->nome);
  co_await std::move(mover);
}

void PainelDoProjeto::reconstruir() {
  if (!raiz) return;
  const auto p = projeto();
  if (!p) {
    gtk_stack_set_visible_child_name(GTK_STACK(pilha), "sem-projeto");
    return;
  }
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), "com-projeto");
  definirIndicadorMemoriaDoProjeto(memoriaIndicador, p, campos.conversaId);
  gtk_image_set_from_icon_name(GTK_IMAGE(iconeDoProjeto), p->onde == OndeMora::ssh ? "network-server-symbolic" : "folder-symbolic",
                               GTK_ICON_SIZE_MENU);
  gtk::definirTexto(rotulo, p->rotulo());
  const std::string dica = p->onde == OndeMora::ssh ? p->usuario + "@" + p->host + ":" + p->caminho : p->caminho;
  gtk_widget_set_tooltip_text(rotulo, dica.c_str());
  gtk_widget_set_visible(testes, p->onde == OndeMora::local);
  gtk_widget_set_visible(buscaRapida, p->onde == OndeMora::local);
  gtk_widget_set_visible(execucoes, p->onde == OndeMora::local);
  gtk_widget_set_visible(giro, ocupado);
  gtk_widget_set_visible(criar, !ocupado);
  gtk_widget_set_sensitive(criar, podeEditar());
  gtk_widget_set_visible(faixaNegada, negado());
  gtk_widget_set_visible(progresso, carregando && !arquivoAberto);
  gtk::definirTexto(linhaDoProjeto, p->nome);
  if (erroArvore) {
    gtk_image_set_from_icon_name(GTK_IMAGE(erroIcone), p->onde == OndeMora::ssh ? "network-offline-symbolic" : "folder-symbolic",
                                 GTK_ICON_SIZE_DIALOG);
    gtk::definirTexto(erroTitulo, p->onde == OndeMora::ssh ? t("Sem sessão neste servidor") : t("Não deu para abrir a pasta"));
    gtk::definirTexto(erroTexto, *erroArvore);
  }
  ligarArrasto();
  preencherArvore(*p);
  preencherEditor(*p);
  dispor();
}

// The explorer alone, the editor alone, or both side by side from 720 pixels.
void PainelDoProjeto::dispor() {
  const bool editor = arquivoAberto.has_value();
  const bool lado = editor && larguraDoCorpo >= kLarguraParaExploradorAoLado;
  gtk_widget_set_visible(exploradorCaixa, !editor || lado);
  gtk_widget_set_visible(editorCaixa, editor);
  if (lado) {
    const double maxima = std::max(200.0, larguraDoCorpo - 320.0);
    const int l = static_cast<int>(std::clamp(AreaTrabalho::instance().larguraExplorador(), 200.0, maxima));
    if (gtk_paned_get_position(GTK_PANED(corpo)) != l) {
      arvoreMudando = true;
      gtk_paned_set_position(GTK_PANED(corpo), l);
      arvoreMudando = false;
    }
  }
}

// Diagnostics of the open file read by anyone (the model's tool among them).
void PainelDoProjeto::diagnosticosChegaram(const std::string& caminho, const std::vector<ProblemaCodigo>& lista) {
  if (!raiz || !arquivoAberto || lsp::canonico(arquivoAberto->caminho) != caminho) return;
  problemas = lista;
  reconstruir();
}

void PainelDoProjeto::parar() {
  if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
  restaurandoPosicao = 0;
  if (assinaturaDiagnosticos) DiagnosticosLsp::instance().cancelar(assinaturaDiagnosticos);
  assinaturaDiagnosticos = 0;
  if (atualizarAposMudancas) g_source_remove(atualizarAposMudancas);
  atualizarAposMudancas = 0;
  pararTerminal();
  if (ouvinteEstado) nucleo(estado).removerOuvinte(ouvinteEstado);
  if (ouvinteProjetos) Projetos::instance().removerOuvinte(ouvinteProjetos);
  if (ouvinteArea) AreaTrabalho::instance().removerOuvinte(ouvinteArea);
  ouvinteEstado = ouvinteProjetos = ouvinteArea = 0;
  raiz = nullptr;
}

} // namespace zerezi::projeto_painel

namespace zerezi {

std::string nomeProjetoDaConversa(const std::vector<Conversation>& lista, const Conversation* aberta,
                                  const std::string& id) {
  const std::string alvo = base::aparar(id);
  if (alvo.empty()) return {};
  if (aberta && aberta->id() == alvo) return base::aparar(aberta->projeto);
  for (const auto& c : lista)
    if (c.id() == alvo) return base::aparar(c.projeto);
  return {};
}

GtkWidget* ProjetoPainel(AppState& estado, CamposDoProjetoPainel campos) {
  projeto_painel::instalarEstiloDoProjetoPainel();
  campos.conversaId = base::aparar(campos.conversaId);
  auto* p = new projeto_painel::PainelDoProjeto{.estado = estado, .campos = std::move(campos)};
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "projeto-painel");
  p->pilha = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(p->pilha), projeto_painel::montarSemProjeto(p), "sem-projeto");

  GtkWidget* com = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(com), projeto_painel::montarBarra(p), FALSE, FALSE, 0);
  p->memoriaIndicador = IndicadorMemoriaDoProjeto(estado, std::nullopt, p->campos.conversaId);
  gtk_box_pack_start(GTK_BOX(com), p->memoriaIndicador, FALSE, FALSE, 0);
  p->faixaNegada = gtk_label_new(t("Arquivos bloqueado. Libere em Ajustes → Permissões."));
  gtk_widget_set_name(p->faixaNegada, "projeto-arquivos-bloqueado");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->faixaNegada), "projeto-faixa-erro");
  gtk_widget_set_no_show_all(p->faixaNegada, TRUE);
  gtk_box_pack_start(GTK_BOX(com), p->faixaNegada, FALSE, FALSE, 0);
  p->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p->progresso, "projeto-carregando");
  gtk_widget_set_size_request(p->progresso, -1, 2);
  gtk_widget_set_no_show_all(p->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(com), p->progresso, FALSE, FALSE, 0);
  p->corpo = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(p->corpo, "projeto-corpo");
  p->exploradorCaixa = projeto_painel::montarExplorador(p);
  p->editorCaixa = projeto_painel::montarEditor(p);
  gtk_paned_pack1(GTK_PANED(p->corpo), p->exploradorCaixa, FALSE, FALSE);
  gtk_paned_pack2(GTK_PANED(p->corpo), p->editorCaixa, TRUE, FALSE);
  gtk_box_pack_start(GTK_BOX(com), p->corpo, TRUE, TRUE, 0);
  gtk_stack_add_named(GTK_STACK(p->pilha), com, "com-projeto");
  gtk_box_pack_start(GTK_BOX(p->raiz), p->pilha, TRUE, TRUE, 0);
  gtk_widget_show_all(p->pilha);
  // Which of the two shows is the layout's choice, not a parent's show_all.
  gtk_widget_set_no_show_all(p->editorCaixa, TRUE);
  gtk_widget_set_no_show_all(p->exploradorCaixa, TRUE);

  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-projeto-painel", p, [](gpointer d) {
    auto* p = static_cast<projeto_painel::PainelDoProjeto*>(d);
    p->parar();
    delete p;
  });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<projeto_painel::PainelDoProjeto*>(d)->parar(); }), p);
  g_signal_connect(p->corpo, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     auto* p = static_cast<projeto_painel::PainelDoProjeto*>(d);
                     if (a->width == p->larguraDoCorpo) return;
                     p->larguraDoCorpo = a->width;
                     p->dispor();
                   }),
                   p);
  // A drag of the divider beside the editor resizes the explorer.
  g_signal_connect(p->corpo, "notify::position", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) {
                     auto* p = static_cast<projeto_painel::PainelDoProjeto*>(d);
                     if (p->arvoreMudando || !p->arquivoAberto || p->larguraDoCorpo < projeto_painel::kLarguraParaExploradorAoLado) return;
                     const double agora = gtk_paned_get_position(GTK_PANED(p->corpo));
                     const double antes = AreaTrabalho::instance().larguraExplorador();
                     if (std::abs(agora - antes) >= 1) AreaTrabalho::instance().redimensionarExplorador(agora - antes);
                   }),
                   p);

  if (p->campos.conversaId.empty()) {
    if (!p->isolado()) p->ouvinteProjetos = Projetos::instance().adicionarOuvinte([p] { p->mudou(); });
  } else {
    p->ouvinteEstado = nucleo(estado).adicionarOuvinte([p] { p->mudou(); });
    p->ouvinteProjetos = Projetos::instance().adicionarOuvinte([p] { p->mudou(); });
  }
  p->ouvirTerminal();
  p->assinaturaDiagnosticos = DiagnosticosLsp::instance().assinar(
      [p](const std::string& caminho, const std::vector<ProblemaCodigo>& lista) { p->diagnosticosChegaram(caminho, lista); });
  p->identidadeAtual = projeto_painel::identidadeDoPainel(p->projeto());
  p->reconstruir();
  if (!p->identidadeAtual.empty()) p->escopo.disparar(p->recarregarRaiz(), "listar o projeto");
  return p->raiz;
}

} // namespace zerezi
