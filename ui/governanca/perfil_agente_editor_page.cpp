#include "ui/governanca/perfil_agente_editor_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/governanca/perfil_agente_editor_estado.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "app/janela/navegador.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

GtkWidget* editorPerfilRotulo(const char* texto) {
  GtkWidget* l = gtk_label_new(t(texto));
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* editorPerfilErro(const char* nome) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "error");
  gtk_widget_set_no_show_all(l, TRUE);
  return l;
}

void editorPerfilMostrarErro(GtkWidget* l, const char* texto) {
  gtk_label_set_text(GTK_LABEL(l), texto ? t(texto) : "");
  gtk_widget_set_visible(l, texto != nullptr);
}

// The label and the control it names, for screen readers too.
GtkWidget* editorPerfilCampo(GtkWidget* caixa, const char* rotulo, GtkWidget* campo) {
  GtkWidget* l = editorPerfilRotulo(rotulo);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), campo);
  atk_object_set_name(gtk_widget_get_accessible(campo), t(rotulo));
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);
  return campo;
}

// Adds to a flow box whose cells are only layout: the focus goes to the
// control inside, never to the cell around it.
void editorPerfilNaGrade(GtkWidget* grade, GtkWidget* filho) {
  gtk_container_add(GTK_CONTAINER(grade), filho);
  if (GtkWidget* celula = gtk_widget_get_parent(filho)) gtk_widget_set_can_focus(celula, FALSE);
}

struct EditorDoPerfil {
  AppState& estado;
  EstadoDoEditorDePerfil e;
  std::vector<std::string> projetos;
  GtkWidget* raiz = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* nomeErro = nullptr;
  GtkWidget* descricao = nullptr;
  GtkWidget* cores = nullptr;
  GtkWidget* segUsuario = nullptr;
  GtkWidget* segProjeto = nullptr;
  GtkWidget* caixaProjeto = nullptr;
  GtkWidget* projeto = nullptr;
  GtkWidget* modo = nullptr;
  GtkWidget* caixaFixo = nullptr;
  GtkWidget* provedor = nullptr;
  GtkWidget* provedorErro = nullptr;
  GtkWidget* modelo = nullptr;
  GtkWidget* modeloErro = nullptr;
  GtkWidget* restringir = nullptr;
  GtkWidget* caixaFerramentas = nullptr;
  GtkWidget* prompt = nullptr;
  GtkWidget* agents = nullptr;
  GtkWidget* cancelar = nullptr;
  GtkWidget* salvar = nullptr;
  bool preenchendo = false;
  base::EscopoDeTarefas tarefas;

  const ProviderProfile* provedorSelecionado() const {
    for (const auto& p : provedoresEMotores(estado).providers)
      if (p.id() == e.provedorId) return &p;
    return nullptr;
  }

  void fechar() {
    if (!raiz) return;
    if (Navegador* n = navegadorDe(raiz)) n->desempilhar();
  }

  void lerTextos() {
    e.nome = gtk::textoDoCampo(nome);
    e.descricao = gtk::textoDoCampo(descricao);
    e.systemPrompt = gtk::textoDoCampo(prompt);
  }

  void desenharCores() {
    gtk::esvaziar(cores);
    int i = 0;
    for (std::int64_t cor : kPaletaDosPerfis) {
      GtkWidget* b = gtk_button_new();
      gtk_widget_set_name(b, ("perfil-cor-" + std::to_string(cor)).c_str());
      const std::string nomeAcessivel = std::string(t("Cor")) + " " + std::to_string(++i);
      atk_object_set_name(gtk_widget_get_accessible(b), nomeAcessivel.c_str());
      gtk_widget_set_tooltip_text(b, nomeAcessivel.c_str());
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      GtkWidget* desenho = gtk_drawing_area_new();
      gtk_widget_set_size_request(desenho, 26, 26);
      g_object_set_data(G_OBJECT(desenho), "zerezi-cor", GINT_TO_POINTER(static_cast<gint>(cor & 0xFFFFFF)));
      g_object_set_data(G_OBJECT(b), "zerezi-desenho", desenho);
      g_signal_connect(desenho, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                         const int rgb = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-cor"));
                         const bool escolhida = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-escolhida"));
                         const double lado = gtk_widget_get_allocated_width(w);
                         cairo_arc(cr, lado / 2, lado / 2, lado / 2 - (escolhida ? 4 : 2), 0, 2 * G_PI);
                         cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                              (rgb & 0xFF) / 255.0);
                         cairo_fill_preserve(cr);
                         if (escolhida) {
                           cairo_set_line_width(cr, 3);
                           cairo_set_source_rgb(cr, gtk::temaEscuro() ? 1 : 0.1, gtk::temaEscuro() ? 1 : 0.1,
                                                gtk::temaEscuro() ? 1 : 0.1);
                           cairo_stroke(cr);
                         }
                         cairo_new_path(cr);
                         return FALSE;
                       }),
                       nullptr);
      gtk_container_add(GTK_CONTAINER(b), desenho);
      gtk::aoClicar(b, [this, cor] {
        e.cor = cor;
        marcarCor();
      });
      gtk_box_pack_start(GTK_BOX(cores), b, FALSE, FALSE, 0);
    }
    marcarCor();
    gtk_widget_show_all(cores);
  }

  // The chosen swatch gets the thick outline.
  void marcarCor() {
    int i = 0;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(cores));
    for (GList* l = filhos; l; l = l->next, ++i) {
      auto* desenho = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(l->data), "zerezi-desenho"));
      g_object_set_data(G_OBJECT(desenho), "zerezi-escolhida", GINT_TO_POINTER(kPaletaDosPerfis[i] == e.cor));
      gtk_widget_queue_draw(desenho);
    }
    g_list_free(filhos);
  }

  void preencherProjetos() {
    preenchendo = true;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(projeto));
    int ativo = -1;
    for (std::size_t i = 0; i < projetos.size(); ++i) {
      gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(projeto), projetos[i].c_str(), projetos[i].c_str());
      if (projetos[i] == e.projeto) ativo = static_cast<int>(i);
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(projeto), ativo);
    preenchendo = false;
  }

  void preencherModelos() {
    preenchendo = true;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(modelo));
    int ativo = -1, i = 0;
    for (const auto& m : modelosDoEditorDePerfil(provedorSelecionado(), e.modelo)) {
      gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(modelo), m.c_str(), m.c_str());
      if (m == e.modelo) ativo = i;
      ++i;
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(modelo), ativo);
    preenchendo = false;
  }

  void desenharFerramentas() {
    gtk::esvaziar(caixaFerramentas);
    const auto catalogo = ferramentasDoEditorDePerfil();
    if (catalogo.empty()) {
      gtk_container_add(
          GTK_CONTAINER(caixaFerramentas),
          conta_extra::rotulo("perfil-ferramentas-vazio", t("Nenhuma ferramenta disponível neste aparelho."), true));
    }
    for (const auto& [grupo, nomeDaFerramenta] : catalogo) {
      // A server's group is its own name; only the built-in group is a text of ours.
      const std::string rotulo = nomeDaFerramenta + " · " + (grupo == "Nativas" ? std::string(t("Nativas")) : grupo);
      GtkWidget* chip = gtk_toggle_button_new_with_label(rotulo.c_str());
      gtk_widget_set_name(chip, ("perfil-ferramenta-" + nomeDaFerramenta).c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), e.ferramentas.count(nomeDaFerramenta) > 0);
      g_object_set_data_full(G_OBJECT(chip), "zerezi-ferramenta", g_strdup(nomeDaFerramenta.c_str()), g_free);
      g_signal_connect(chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                         auto* ed = static_cast<EditorDoPerfil*>(d);
                         const std::string n =
                             static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-ferramenta"));
                         if (gtk_toggle_button_get_active(b))
                           ed->e.ferramentas.insert(n);
                         else
                           ed->e.ferramentas.erase(n);
                       }),
                       this);
      editorPerfilNaGrade(caixaFerramentas, chip);
    }
    gtk_widget_show_all(caixaFerramentas);
  }

  // What shows follows the scope, the model mode and the tools switch.
  void seguir() {
    gtk_widget_set_visible(caixaProjeto, e.escopo == EscopoPerfilAgente::projeto);
    gtk_widget_set_visible(caixaFixo, e.modoModelo == ModeloPerfilAgente::fixo);
    gtk_widget_set_visible(gtk_widget_get_parent(caixaFerramentas), e.restringirFerramentas);
  }

  // The field errors; true when the form may be saved.
  bool validar() {
    lerTextos();
    bool ok = true;
    const bool semNome = base::aparar(e.nome).empty();
    editorPerfilMostrarErro(nomeErro, semNome ? "Informe um nome." : nullptr);
    ok = ok && !semNome;
    const bool fixo = e.modoModelo == ModeloPerfilAgente::fixo;
    const bool semProvedor = fixo && !provedorSelecionado();
    editorPerfilMostrarErro(provedorErro, semProvedor ? "Escolha um provedor." : nullptr);
    const bool semModelo = fixo && gtk_combo_box_get_active(GTK_COMBO_BOX(modelo)) < 0;
    editorPerfilMostrarErro(modeloErro, semModelo ? "Escolha um modelo." : nullptr);
    return ok && !semProvedor && !semModelo;
  }

  void marcarSalvando(bool s) {
    e.salvando = s;
    if (cancelar) gtk_widget_set_sensitive(cancelar, !s);
    if (salvar) gtk_widget_set_sensitive(salvar, !s);
  }

  void aoSalvar() {
    if (e.salvando || !validar()) return;
    if (e.escopo == EscopoPerfilAgente::projeto && base::aparar(e.projeto).empty()) {
      avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Escolha um projeto para este perfil.")});
      return;
    }
    marcarSalvando(true);
    tarefas.disparar(gravar(e.montar(NucleoDoEstado::nowMs())), "salvar o perfil de agente");
  }

  base::Tarefa<void> gravar(PerfilAgente perfil) {
    std::string recusa;
    try {
      auto salvo = PerfisAgente::instance().salvar(std::move(perfil));
      co_await std::move(salvo);
    } catch (const std::invalid_argument& erro) {
      recusa = avisoDaRecusaDoPerfil(erro.what());
    }
    if (!raiz) co_return;
    if (recusa.empty()) {
      // Closing destroys this editor: after this task has ended.
      desempilharDepois(raiz);
      co_return;
    }
    avisarNoTopo(raiz, AvisoNoTopo{.texto = recusa});
    marcarSalvando(false);
  }

  void construir(GtkWidget* form);
  void construirModelo(GtkWidget* form);
  void construirFerramentasEInstrucoes(GtkWidget* form);
};

GtkWidget* editorPerfilSegmento(GtkWidget* grupo, const char* nome, const char* rotulo) {
  GtkWidget* b = grupo ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(grupo), t(rotulo))
                       : gtk_radio_button_new_with_label(nullptr, t(rotulo));
  gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
  gtk_widget_set_name(b, nome);
  return b;
}

GtkWidget* editorPerfilInterruptor(GtkWidget* form, const char* nome, const char* titulo, const char* texto,
                                   bool ligado) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* l = gtk_label_new(t(titulo));
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), conta_extra::rotulo("perfil-interruptor-texto", t(texto), true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* s = gtk_switch_new();
  gtk_widget_set_name(s, nome);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(s), ligado);
  atk_object_set_name(gtk_widget_get_accessible(s), t(titulo));
  gtk_box_pack_end(GTK_BOX(linha), s, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(form), linha, FALSE, FALSE, 0);
  return s;
}

void EditorDoPerfil::construir(GtkWidget* form) {
  gtk_box_pack_start(
      GTK_BOX(form),
      conta_extra::rotulo("perfil-editor-explicacao",
                          t("Defina como este especialista trabalha. As permissões finais sempre serão a "
                            "interseção entre o chat e este perfil."),
                          true),
      FALSE, FALSE, 0);
  // Name and colour side by side; the row wraps when narrow.
  GtkWidget* linha = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(linha), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(linha), 2);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(linha), 16);
  GtkWidget* colNome = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  nome = editorPerfilCampo(colNome, "Nome", gtk_entry_new());
  gtk_widget_set_name(nome, "perfil-agente-nome");
  gtk_entry_set_text(GTK_ENTRY(nome), e.nome.c_str());
  nomeErro = editorPerfilErro("perfil-agente-nome-erro");
  gtk_box_pack_start(GTK_BOX(colNome), nomeErro, FALSE, FALSE, 0);
  GtkWidget* colCor = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(colCor), editorPerfilRotulo("Cor"), FALSE, FALSE, 0);
  cores = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(cores, "perfil-cores");
  gtk_box_pack_start(GTK_BOX(colCor), cores, FALSE, FALSE, 0);
  editorPerfilNaGrade(linha, colNome);
  editorPerfilNaGrade(linha, colCor);
  gtk_box_pack_start(GTK_BOX(form), linha, FALSE, FALSE, 0);
  desenharCores();

  descricao = editorPerfilCampo(form, "Descrição", gtk_entry_new());
  gtk_widget_set_name(descricao, "perfil-agente-descricao");
  gtk_entry_set_placeholder_text(GTK_ENTRY(descricao), t("Descrição curta mostrada ao modelo"));
  gtk_entry_set_text(GTK_ENTRY(descricao), e.descricao.c_str());

  gtk_box_pack_start(GTK_BOX(form), editorPerfilRotulo("Escopo"), FALSE, FALSE, 0);
  GtkWidget* segmentos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(segmentos), "linked");
  segUsuario = editorPerfilSegmento(nullptr, "perfil-escopo-usuario", "Usuário");
  segProjeto = editorPerfilSegmento(segUsuario, "perfil-escopo-projeto", "Projeto");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(e.escopo == EscopoPerfilAgente::projeto ? segProjeto : segUsuario),
                               TRUE);
  // A project scope needs a project to name.
  gtk_widget_set_sensitive(segProjeto, !projetos.empty());
  g_signal_connect(segProjeto, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                     auto* ed = static_cast<EditorDoPerfil*>(d);
                     ed->e.escopo =
                         gtk_toggle_button_get_active(b) ? EscopoPerfilAgente::projeto : EscopoPerfilAgente::usuario;
                     ed->seguir();
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(segmentos), segUsuario, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(segmentos), segProjeto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(form), segmentos, FALSE, FALSE, 0);

  caixaProjeto = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  projeto = editorPerfilCampo(caixaProjeto, "Projeto", gtk_combo_box_text_new());
  gtk_widget_set_name(projeto, "perfil-agente-projeto");
  preencherProjetos();
  g_signal_connect(projeto, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto* ed = static_cast<EditorDoPerfil*>(d);
                     if (ed->preenchendo) return;
                     const char* id = gtk_combo_box_get_active_id(c);
                     ed->e.projeto = id ? id : "";
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(form), caixaProjeto, FALSE, FALSE, 0);

  construirModelo(form);
  construirFerramentasEInstrucoes(form);
}

void EditorDoPerfil::construirModelo(GtkWidget* form) {
  modo = editorPerfilCampo(form, "Modelo", gtk_combo_box_text_new());
  gtk_widget_set_name(modo, "perfil-agente-modelo");
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(modo), "herdar", t("Herdar da conversa"));
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(modo), "fixo", t("Usar modelo fixo"));
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(modo), e.modoModelo == ModeloPerfilAgente::fixo ? "fixo" : "herdar");
  g_signal_connect(modo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto* ed = static_cast<EditorDoPerfil*>(d);
                     const char* id = gtk_combo_box_get_active_id(c);
                     ed->e.modoModelo =
                         id && std::string(id) == "fixo" ? ModeloPerfilAgente::fixo : ModeloPerfilAgente::herdar;
                     ed->seguir();
                   }),
                   this);

  caixaFixo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  provedor = editorPerfilCampo(caixaFixo, "Provedor", gtk_combo_box_text_new());
  gtk_widget_set_name(provedor, "perfil-agente-provedor");
  for (const auto& p : provedoresEMotores(estado).providers)
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(provedor), p.id().c_str(), p.name.c_str());
  if (provedorSelecionado()) gtk_combo_box_set_active_id(GTK_COMBO_BOX(provedor), e.provedorId.c_str());
  provedorErro = editorPerfilErro("perfil-agente-provedor-erro");
  gtk_box_pack_start(GTK_BOX(caixaFixo), provedorErro, FALSE, FALSE, 0);
  g_signal_connect(provedor, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto* ed = static_cast<EditorDoPerfil*>(d);
                     const char* id = gtk_combo_box_get_active_id(c);
                     ed->e.provedorId = id ? id : "";
                     const ProviderProfile* p = ed->provedorSelecionado();
                     ed->e.modelo = p ? p->model : "";
                     ed->preencherModelos();
                   }),
                   this);
  modelo = editorPerfilCampo(caixaFixo, "Modelo fixo", gtk_combo_box_text_new());
  gtk_widget_set_name(modelo, "perfil-agente-modelo-fixo");
  preencherModelos();
  modeloErro = editorPerfilErro("perfil-agente-modelo-erro");
  gtk_box_pack_start(GTK_BOX(caixaFixo), modeloErro, FALSE, FALSE, 0);
  g_signal_connect(modelo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto* ed = static_cast<EditorDoPerfil*>(d);
                     if (ed->preenchendo) return;
                     const char* id = gtk_combo_box_get_active_id(c);
                     ed->e.modelo = id ? id : "";
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(form), caixaFixo, FALSE, FALSE, 0);
}

void EditorDoPerfil::construirFerramentasEInstrucoes(GtkWidget* form) {
  restringir = editorPerfilInterruptor(
      form, "perfil-agente-restringir", "Restringir ferramentas",
      "Desligado herda todas as ferramentas do chat. Ligado permite somente as marcadas abaixo.",
      e.restringirFerramentas);
  g_signal_connect(restringir, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                     auto* ed = static_cast<EditorDoPerfil*>(d);
                     ed->e.restringirFerramentas = gtk_switch_get_active(GTK_SWITCH(s));
                     ed->seguir();
                   }),
                   this);
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, "perfil-ferramentas");
  caixaFerramentas = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(caixaFerramentas), GTK_SELECTION_NONE);
  gtk_container_set_border_width(GTK_CONTAINER(caixaFerramentas), 8);
  gtk_container_add(GTK_CONTAINER(moldura), caixaFerramentas);
  gtk_box_pack_start(GTK_BOX(form), moldura, FALSE, FALSE, 0);
  desenharFerramentas();

  GtkWidget* rolagem = conta_extra::campoDeVariasLinhas("perfil-agente-system-prompt", e.systemPrompt, 4, 10, &prompt);
  gtk_widget_set_tooltip_text(prompt, t("Descreva o papel e as regras deste agente..."));
  GtkWidget* rotuloPrompt = editorPerfilRotulo("System prompt");
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotuloPrompt), prompt);
  atk_object_set_name(gtk_widget_get_accessible(prompt), t("System prompt"));
  gtk_box_pack_start(GTK_BOX(form), rotuloPrompt, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(form), rolagem, FALSE, FALSE, 0);

  agents = editorPerfilInterruptor(
      form, "perfil-agente-injetar-agents", "Injetar AGENTS.md",
      "Inclui as instruções AGENTS.md aplicáveis ao projeto, além das regras normais do Zerezi.", e.injetarAgentsMd);
  g_signal_connect(agents, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                     static_cast<EditorDoPerfil*>(d)->e.injetarAgentsMd = gtk_switch_get_active(GTK_SWITCH(s));
                   }),
                   this);
}

} // namespace

GtkWidget* PerfilAgenteEditorPage(AppState& estado, const std::optional<PerfilAgente>& perfil, std::string conta,
                                  std::string projeto) {
  const ProviderProfile* ativo = provedoresEMotores(estado).activeProvider();
  auto* ed = new EditorDoPerfil{.estado = estado,
                                .e = EstadoDoEditorDePerfil::de(perfil, std::move(conta), std::move(projeto), ativo)};
  ed->projetos = projetosDoEditorDePerfil(ed->e.projetoDado, ed->e.projeto);
  GtkWidget* form = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  ed->construir(form);

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(barra, GTK_ALIGN_END);
  ed->cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(ed->cancelar, "cancelar-perfil-agente");
  gtk::aoClicar(ed->cancelar, [ed] { ed->fechar(); });
  ed->salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(ed->salvar, "salvar-perfil-agente");
  gtk_style_context_add_class(gtk_widget_get_style_context(ed->salvar), "suggested-action");
  gtk::aoClicar(ed->salvar, [ed] { ed->aoSalvar(); });
  gtk_box_pack_start(GTK_BOX(barra), ed->cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), ed->salvar, FALSE, FALSE, 0);

  const char* titulo = perfil ? "Editar perfil de agente" : "Novo perfil de agente";
  GtkWidget* pagina =
      conta_extra::pagina("pagina-perfil-agente-editor", conta_extra::cabecalho(t(titulo), false), Miolo(form, 900));
  gtk_box_pack_end(GTK_BOX(pagina), barra, FALSE, FALSE, 0);
  gtk_widget_show_all(pagina);
  ed->raiz = pagina;
  ed->seguir();
  // Typing starts in the name, once the page is on screen.
  g_signal_connect(ed->nome, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                                          GINT_TO_POINTER(1));
                     gtk_widget_grab_focus(w);
                   }),
                   GINT_TO_POINTER(1));
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-editor-perfil", ed, [](gpointer d) {
    auto* ed = static_cast<EditorDoPerfil*>(d);
    ed->raiz = ed->salvar = ed->cancelar = nullptr;
    delete ed;
  });
  g_signal_connect(pagina, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* ed = static_cast<EditorDoPerfil*>(d);
                     ed->raiz = ed->salvar = ed->cancelar = nullptr;
                   }),
                   ed);
  return pagina;
}

} // namespace zerezi
