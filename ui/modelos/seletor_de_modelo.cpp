#include "ui/modelos/seletor_de_modelo.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/modelos/cartao_de_raciocinio.hpp"
#include "ui/modelos/regras_do_seletor.hpp"
#include "ui/pecas/marca_do_provedor.hpp"
#include "ui/provedores/publico/pagina_de_ajustes.hpp"
#include "ui/settings_page/publico/settings_page.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

int& emAndamento() {
  static int n = 0;
  return n;
}

// Counts a task of the sheet for as long as it runs.
struct Contagem {
  Contagem() { ++emAndamento(); }
  ~Contagem() { --emAndamento(); }
  Contagem(const Contagem&) = delete;
  Contagem& operator=(const Contagem&) = delete;
};

ProviderProfile* porId(AppState& s, const std::string& id) {
  for (auto& p : provedoresEMotores(s).providers)
    if (p.id() == id) return &p;
  return nullptr;
}

bool verdadeiro(const nlohmann::ordered_json* info, const char* chave) {
  if (!info) return false;
  auto it = info->find(chave);
  return it != info->end() && it->is_boolean() && it->get<bool>();
}

std::string textoDe(const nlohmann::ordered_json* info, const char* chave) {
  if (!info) return {};
  auto it = info->find(chave);
  return it != info->end() && it->is_string() ? it->get<std::string>() : std::string();
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr, const char* classe = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

struct Seletor : std::enable_shared_from_this<Seletor> {
  AppState& s;
  AoEscolherNivel aoEscolherNivel;
  std::optional<Conversation> conversaAlvo;
  std::optional<std::string> conversaId;
  std::function<void()> fecharPainel;
  bool aberto = true;

  std::set<std::string> abertos;
  std::set<std::string> mostrandoTodos;
  std::string filtro;
  bool buscando = false;
  std::optional<std::string> carregando;
  std::optional<std::string> erro;
  std::optional<std::string> nivelEscolhido;

  GtkWidget* raiz = nullptr;
  GtkWidget* resumo = nullptr;
  GtkWidget* botaoBuscar = nullptr;
  GtkWidget* campo = nullptr;
  CartaoDeRaciocinio* cartao = nullptr;
  GtkWidget* rotuloErro = nullptr;
  GtkWidget* secoes = nullptr;
  base::Ouvivel::Id ouvinte = 0;

  explicit Seletor(AppState& estado) : s(estado) {}

  // The conversation the sheet works on; the open one's live copy when it is that one.
  const Conversation* conversa() const {
    if (conversaAlvo) {
      if (nucleo(s).current && nucleo(s).current->id() == conversaAlvo->id()) return &*nucleo(s).current;
      return &*conversaAlvo;
    }
    return nucleo(s).current ? &*nucleo(s).current : nullptr;
  }

  void fechar() {
    if (!aberto) return;
    aberto = false;
    if (fecharPainel) fecharPainel();
  }

  void desenhar();
  GtkWidget* secao(const ProviderProfile& p);
  GtkWidget* linha(const ProviderProfile& p, const std::string& modelo);
};

using Fraco = std::weak_ptr<Seletor>;

base::Tarefa<void> atualizarQuieto(Fraco fraco, AppState& s, std::string provedorId) {
  Contagem contagem;
  ProviderProfile* p = porId(s, provedorId);
  if (!p) co_return;
  try {
    auto busca = provedoresEMotores(s).fetchModels(p);
    co_await std::move(busca);
  } catch (...) {
    g_debug("[modelos] nao atualizei a lista sozinho: %s", textoDaFalha(std::current_exception()).c_str());
  }
  if (auto self = fraco.lock(); self && self->aberto) self->desenhar();
}

base::Tarefa<void> carregarModelos(Fraco fraco, AppState& s, std::string provedorId) {
  Contagem contagem;
  if (auto self = fraco.lock()) {
    self->carregando = provedorId;
    self->erro.reset();
    self->desenhar();
  }
  std::optional<std::string> falha;
  if (ProviderProfile* p = porId(s, provedorId)) {
    try {
      auto busca = provedoresEMotores(s).fetchModels(p);
      co_await std::move(busca);
    } catch (...) {
      falha = textoDaFalha(std::current_exception());
    }
  }
  if (auto self = fraco.lock(); self && self->aberto) {
    if (falha) self->erro = falha;
    self->carregando.reset();
    self->desenhar();
  }
}

base::Tarefa<void> carregarConversa(Fraco fraco, AppState& s, std::string id) {
  Contagem contagem;
  auto leitura = nucleo(s).db.getConversation(id);
  auto c = co_await std::move(leitura);
  auto self = fraco.lock();
  // An id the database does not know leaves the sheet on the open conversation.
  if (!self || !self->aberto || !c) co_return;
  self->conversaAlvo = std::move(*c);
  std::optional<std::string> provedor;
  if (const ProviderProfile* p = provedoresEMotores(s).provedorDaConversa(self->conversa())) {
    provedor = p->id();
    self->abertos.insert(*provedor);
  }
  self->desenhar();
  self.reset();
  if (provedor) co_await atualizarQuieto(fraco, s, *provedor);
}

base::Tarefa<void> tornarAtivoEPadrao(AppState& s, std::string provedorId, std::string modelo) {
  co_await provedoresEMotores(s).setActiveProvider(provedorId);
  if (ProviderProfile* p = porId(s, provedorId)) p->model = modelo;
  co_await provedoresEMotores(s).salvarProvedores();
}

base::Tarefa<void> escolherModelo(Fraco fraco, AppState& s, std::optional<std::string> conversaId,
                                  std::string provedorId, std::string modelo) {
  Contagem contagem;
  const ProviderProfile* p = porId(s, provedorId);
  if (!p) co_return;
  const auto* info = ModelosDaConversa::informacaoDoModelo(*p, modelo);
  const bool temInfo = info != nullptr;
  const bool forcaZu = verdadeiro(info, "forca_zu");
  const bool desligaWeb = verdadeiro(info, "desliga_web");

  bool daAberta = false;
  const bool semConversa = !conversaId && !nucleo(s).current;
  if (semConversa) {
    co_await tornarAtivoEPadrao(s, provedorId, modelo);
  } else if (!conversaId) {
    AjusteDaConversaAtual ajuste;
    ajuste.providerId = provedorId;
    ajuste.model = modelo;
    co_await operacoesDaBiblioteca(s).updateCurrent(ajuste);
    co_await tornarAtivoEPadrao(s, provedorId, modelo);
    daAberta = true;
  } else {
    co_await provedoresEMotores(s).updateConversationModel(*conversaId, modelo, provedorId);
    if (nucleo(s).current && nucleo(s).current->id() == *conversaId) {
      co_await tornarAtivoEPadrao(s, provedorId, modelo);
      daAberta = true;
    }
  }
  if (temInfo && (daAberta || semConversa)) {
    const bool codigo = projetosDasConversas(s).modoCodigoDe(nucleo(s).current ? &*nucleo(s).current : nullptr);
    if (forcaZu && (!sincronizacaoDaConta(s).souAdmin() || !codigo) && !modosDaConversa(s).zu())
      co_await modosDaConversa(s).setZu();
    if (daAberta && desligaWeb && motorDeTurnos(s).pesquisaLigadaEm() &&
        (!sincronizacaoDaConta(s).souAdmin() || !codigo))
      co_await modosDaConversa(s).setWeb();
  }
  if (auto self = fraco.lock()) self->fechar();
}

base::Tarefa<void> escolherNivel(Fraco fraco, AppState& s, AoEscolherNivel aoEscolher, std::string nivel) {
  Contagem contagem;
  if (aoEscolher) {
    auto escolha = aoEscolher(nivel);
    co_await std::move(escolha);
  } else {
    co_await modosDaConversa(s).setThinking(nivel);
  }
  if (auto self = fraco.lock(); self && self->aberto) self->desenhar();
}

GtkWidget* Seletor::linha(const ProviderProfile& p, const std::string& modelo) {
  const auto* info = ModelosDaConversa::informacaoDoModelo(p, modelo);
  const auto status = ModelosDaConversa::statusDoModelo(p, modelo);
  const bool online = seletor_modelo::online(status);
  const Conversation* c = conversa();
  const bool atual = c && c->model == modelo && c->providerId == p.id();
  const std::string descricao = base::aparar(textoDe(info, "descricao"));

  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, ("modelo-" + modelo).c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  auto* ctx = gtk_widget_get_style_context(botao);
  gtk_style_context_add_class(ctx, "linha-de-modelo");
  if (atual) {
    gtk_style_context_add_class(ctx, "atual");
    estiloLocal(botao, "background-color: alpha(@theme_selected_bg_color, 0.12); background-image: none;");
  }
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* ponto = gtk_label_new(status ? "\u25CF" : "\u25CB");
  gtk_widget_set_name(ponto, "modelo-status");
  gtk_style_context_add_class(gtk_widget_get_style_context(ponto),
                              !status ? "status-vazio" : online ? "status-online" : "status-desligado");
  gtk_widget_set_valign(ponto, GTK_ALIGN_START);
  if (status) estiloLocal(ponto, online ? "color: #16a34a;" : "color: #94a3b8;");
  gtk_box_pack_start(GTK_BOX(caixa), ponto, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* primeira = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* nome = rotulo(motorDeTurnos(s).rotuloDoModelo(modelo, p.presetId.value_or("")), "modelo-rotulo");
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  if (atual) {
    PangoAttrList* atributos = pango_attr_list_new();
    pango_attr_list_insert(atributos, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(nome), atributos);
    pango_attr_list_unref(atributos);
  }
  if (!online) gtk_style_context_add_class(gtk_widget_get_style_context(nome), "dim-label");
  gtk_box_pack_start(GTK_BOX(primeira), nome, FALSE, FALSE, 0);
  for (const auto& selo : selosDoModelo(info)) {
    GtkWidget* l = rotulo(Idioma::texto(selo), "modelo-selo", "selo");
    estiloLocal(l, "border: 1px solid alpha(currentColor, 0.3); border-radius: 6px; padding: 0 5px; font-size: smaller;");
    gtk_box_pack_start(GTK_BOX(primeira), l, FALSE, FALSE, 0);
  }
  if (status && !online) {
    GtkWidget* desligado = rotulo(t("desligado"), "modelo-selo-desligado", "selo");
    estiloLocal(desligado, "border: 1px solid alpha(currentColor, 0.3); border-radius: 6px; padding: 0 5px; font-size: smaller;");
    gtk_style_context_add_class(gtk_widget_get_style_context(desligado), "dim-label");
    gtk_box_pack_start(GTK_BOX(primeira), desligado, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), primeira, FALSE, FALSE, 0);
  const std::string dica = status ? base::aparar(status->second) : std::string();
  const std::string segunda = online ? descricao : (dica.empty() ? descricao : dica);
  if (!segunda.empty()) {
    GtkWidget* l = rotulo(segunda, "modelo-descricao", "dim-label");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  if (atual) gtk_box_pack_end(GTK_BOX(caixa), gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU),
                              FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(botao), caixa);
  AtkObject* acessivel = gtk_widget_get_accessible(botao);
  atk_object_set_description(acessivel, atual ? t("selecionado") : t("não selecionado"));

  struct Escolha {
    Fraco fraco;
    std::string provedorId, modelo, dica;
    bool online;
  };
  auto* e = new Escolha{weak_from_this(), p.id(), modelo, dica, online};
  g_object_set_data_full(G_OBJECT(botao), "zerezi-escolha", e, [](gpointer d) { delete static_cast<Escolha*>(d); });
  g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                     auto* e = static_cast<Escolha*>(d);
                     auto self = e->fraco.lock();
                     if (!self) return;
                     if (!e->online) {
                       avisarNoTopo(GTK_WIDGET(b), AvisoNoTopo{.texto = e->dica.empty()
                                                                         ? std::string(t("Esse motor está desligado no servidor."))
                                                                         : e->dica});
                       return;
                     }
                     base::disparar(escolherModelo(e->fraco, self->s, self->conversaId, e->provedorId, e->modelo),
                                    "escolher o modelo da conversa");
                   }),
                   e);
  return botao;
}

GtkWidget* Seletor::secao(const ProviderProfile& p) {
  const Conversation* c = conversa();
  const auto candidatos = seletor_modelo::candidatos(s, p, c, filtro, mostrandoTodos.count(p.id()) > 0);
  if (!filtro.empty() && candidatos.empty()) return nullptr;
  const std::string id = p.id();

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, ("model-provider-" + id).c_str());
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* alternar = gtk_button_new();
  gtk_widget_set_name(alternar, "model-provider-cabeca");
  gtk_button_set_relief(GTK_BUTTON(alternar), GTK_RELIEF_NONE);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  const std::string modeloDaMarca = !p.model.empty() ? p.model : (p.models.empty() ? std::string() : p.models.front());
  gtk_box_pack_start(GTK_BOX(dentro), MarcaDoProvedor(modeloDaMarca, &p, 22), FALSE, FALSE, 0);
  GtkWidget* nome = rotulo(projetosRemotos(s).ehDaCasa(p) ? std::string("Zerezi") : p.name, "model-provider-nome");
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(dentro), nome, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), rotulo(seletor_modelo::contagem(p), "model-provider-contagem", "dim-label"), FALSE,
                     FALSE, 0);
  const bool expandida = abertos.count(id) > 0 || !filtro.empty();
  gtk_box_pack_start(GTK_BOX(dentro),
                     gtk_image_new_from_icon_name(expandida ? "pan-down-symbolic" : "pan-end-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(alternar), dentro);
  auto* idDoBotao = g_strdup(id.c_str());
  g_object_set_data_full(G_OBJECT(alternar), "zerezi-provedor", idDoBotao, g_free);
  g_signal_connect(alternar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                     auto* self = static_cast<Seletor*>(d);
                     const std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-provedor"));
                     if (!self->abertos.erase(id)) self->abertos.insert(id);
                     self->desenhar();
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(cabeca), alternar, TRUE, TRUE, 0);

  auto conectarCarga = [this](GtkWidget* botao, const std::string& id) {
    g_object_set_data_full(G_OBJECT(botao), "zerezi-provedor", g_strdup(id.c_str()), g_free);
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* self = static_cast<Seletor*>(d);
                       const std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-provedor"));
                       base::disparar(carregarModelos(self->weak_from_this(), self->s, id), "buscar os modelos do provedor");
                     }),
                     this);
  };
  if (carregando == id) {
    GtkWidget* girando = gtk_spinner_new();
    gtk_widget_set_name(girando, "model-provider-carregando");
    gtk_spinner_start(GTK_SPINNER(girando));
    gtk_box_pack_end(GTK_BOX(cabeca), girando, FALSE, FALSE, 4);
  } else {
    GtkWidget* atualizar = gtk_button_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(atualizar, "model-provider-atualizar");
    gtk_widget_set_tooltip_text(atualizar, t("Atualizar lista"));
    gtk_button_set_relief(GTK_BUTTON(atualizar), GTK_RELIEF_NONE);
    conectarCarga(atualizar, id);
    gtk_box_pack_end(GTK_BOX(cabeca), atualizar, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 0);
  if (!expandida) return caixa;

  if (p.models.empty()) {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(vazio), rotulo(t("Nenhum modelo carregado ainda."), nullptr, "dim-label"), TRUE, TRUE, 0);
    GtkWidget* buscar = gtk_button_new_with_label(t("Buscar"));
    gtk_widget_set_name(buscar, "model-provider-buscar");
    conectarCarga(buscar, id);
    gtk_box_pack_end(GTK_BOX(vazio), buscar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), vazio, FALSE, FALSE, 0);
  }
  for (const auto& m : candidatos) gtk_box_pack_start(GTK_BOX(caixa), linha(p, m), FALSE, FALSE, 0);
  if (p.temFiltroDeModelos()) {
    const bool todos = mostrandoTodos.count(id) > 0;
    const std::string texto = todos ? std::string(t("Mostrar só os escolhidos"))
                                    : std::string(t("Mostrar todos")) + " (" + std::to_string(p.models.size()) + ")";
    GtkWidget* b = gtk_button_new_with_label(texto.c_str());
    gtk_widget_set_name(b, "model-provider-mostrar-todos");
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    g_object_set_data_full(G_OBJECT(b), "zerezi-provedor", g_strdup(id.c_str()), g_free);
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* self = static_cast<Seletor*>(d);
                       const std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-provedor"));
                       if (!self->mostrandoTodos.erase(id)) self->mostrandoTodos.insert(id);
                       self->desenhar();
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  return caixa;
}

void Seletor::desenhar() {
  if (!aberto || !raiz) return;
  const Conversation* c = conversa();
  const bool comCartao = modeloEscolheRaciocinio(s, c);
  const std::string nivel = nivelEscolhido ? *nivelEscolhido : modelosDaConversa(s).nivelRaciocinioDe(c);
  const std::string texto = seletor_modelo::resumo(s, c, comCartao ? nivel : std::string());
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(resumo)), texto.c_str()) != 0) gtk_label_set_text(GTK_LABEL(resumo), texto.c_str());
  gtk_button_set_image(GTK_BUTTON(botaoBuscar),
                       gtk_image_new_from_icon_name(buscando ? "edit-clear-symbolic" : "edit-find-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_visible(campo, buscando);

  gtk_widget_set_visible(cartao->widget(), comCartao);
  if (comCartao) {
    const ProviderProfile* p = provedoresEMotores(s).provedorDaConversa(c);
    const std::string atual = modelosDaConversa(s).modeloEfetivoDe(c);
    std::string rotuloModelo =
        atual.empty() ? std::string() : motorDeTurnos(s).rotuloDoModelo(atual, p ? p->presetId.value_or("") : "");
    if (rotuloModelo.empty()) rotuloModelo = t("Modelo");
    if (!cartao->controle().arrastando())
      cartao->definir(modelosDaConversa(s).thinkingLevelsDe(c), nivel, modelosDaConversa(s).nivelRaciocinioPadraoDe(c),
                      rotuloModelo);
  }
  gtk_widget_set_visible(rotuloErro, erro.has_value());
  if (erro) gtk_label_set_text(GTK_LABEL(rotuloErro), erro->c_str());

  gtk_container_foreach(GTK_CONTAINER(secoes), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  for (const auto& p : provedoresEMotores(s).providers)
    if (GtkWidget* w = secao(p)) gtk_box_pack_start(GTK_BOX(secoes), w, FALSE, FALSE, 0);
  gtk_widget_show_all(secoes);
}

GtkWidget* botaoDoRodape(const char* texto, const char* nome) {
  GtkWidget* b = gtk_button_new_with_label(texto);
  gtk_widget_set_name(b, nome);
  return b;
}

} // namespace

namespace seletor_modelo {

int tarefasEmAndamento() { return emAndamento(); }

GtkWidget* criar(AppState& estado, AoEscolherNivel aoEscolherNivel, std::optional<Conversation> conversa,
                 std::optional<std::string> conversaId, std::function<void()> fechar) {
  auto self = std::make_shared<Seletor>(estado);
  self->aoEscolherNivel = std::move(aoEscolherNivel);
  if (conversa) conversaId = conversa->id();
  self->conversaAlvo = std::move(conversa);
  self->conversaId = std::move(conversaId);
  self->fecharPainel = std::move(fechar);
  Seletor* s = self.get();

  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(s->raiz, "seletor-modelo-e-raciocinio");
  gtk_container_set_border_width(GTK_CONTAINER(s->raiz), 10);

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(titulos), rotulo(t("Modelo"), "seletor-modelo-titulo", "titulo"), FALSE, FALSE, 0);
  s->resumo = rotulo("", "seletor-modelo-resumo", "dim-label");
  gtk_label_set_ellipsize(GTK_LABEL(s->resumo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(titulos), s->resumo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), titulos, TRUE, TRUE, 0);
  s->botaoBuscar = gtk_button_new();
  gtk_widget_set_name(s->botaoBuscar, "seletor-buscar-modelo");
  gtk_widget_set_tooltip_text(s->botaoBuscar, t("Filtrar modelo"));
  gtk_button_set_relief(GTK_BUTTON(s->botaoBuscar), GTK_RELIEF_NONE);
  g_signal_connect(s->botaoBuscar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* s = static_cast<Seletor*>(d);
                     s->buscando = !s->buscando;
                     if (!s->buscando) {
                       s->filtro.clear();
                       gtk_entry_set_text(GTK_ENTRY(s->campo), "");
                     }
                     s->desenhar();
                     if (s->buscando) gtk_widget_grab_focus(s->campo);
                   }),
                   s);
  GtkWidget* fecharBotao = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(fecharBotao, "seletor-fechar");
  gtk_widget_set_tooltip_text(fecharBotao, t("Fechar"));
  gtk_button_set_relief(GTK_BUTTON(fecharBotao), GTK_RELIEF_NONE);
  g_signal_connect(fecharBotao, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer d) { static_cast<Seletor*>(d)->fechar(); }), s);
  gtk_box_pack_end(GTK_BOX(cabeca), fecharBotao, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cabeca), s->botaoBuscar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s->raiz), cabeca, FALSE, FALSE, 0);

  std::weak_ptr<Seletor> fraco = self;
  s->cartao = CartaoDeRaciocinio::criar(
      [fraco](std::string nivel) {
        auto self = fraco.lock();
        if (!self) return;
        self->nivelEscolhido = nivel;
        self->desenhar();
        base::disparar(escolherNivel(fraco, self->s, self->aoEscolherNivel, nivel), "escolher o nível de raciocínio");
      },
      [fraco] {
        auto self = fraco.lock();
        if (!self) return;
        if (const ProviderProfile* p = provedoresEMotores(self->s).provedorDaConversa(self->conversa()))
          self->abertos.insert(p->id());
        self->desenhar();
      });
  gtk_widget_set_no_show_all(s->cartao->widget(), TRUE);
  gtk_box_pack_start(GTK_BOX(s->raiz), s->cartao->widget(), FALSE, FALSE, 0);

  s->campo = gtk_search_entry_new();
  gtk_widget_set_name(s->campo, "seletor-campo-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(s->campo), t("Filtrar modelo"));
  gtk_widget_set_no_show_all(s->campo, TRUE);
  g_signal_connect(s->campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                     auto* s = static_cast<Seletor*>(d);
                     s->filtro = base::minusculas(gtk_entry_get_text(GTK_ENTRY(e)));
                     s->desenhar();
                   }),
                   s);
  gtk_box_pack_start(GTK_BOX(s->raiz), s->campo, FALSE, FALSE, 0);
  s->rotuloErro = rotulo("", "seletor-erro", "error");
  estiloLocal(s->rotuloErro, "color: @error_color;");
  gtk_label_set_line_wrap(GTK_LABEL(s->rotuloErro), TRUE);
  gtk_widget_set_no_show_all(s->rotuloErro, TRUE);
  gtk_box_pack_start(GTK_BOX(s->raiz), s->rotuloErro, FALSE, FALSE, 0);
  s->secoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(s->secoes, "seletor-secoes");
  gtk_box_pack_start(GTK_BOX(s->raiz), s->secoes, FALSE, FALSE, 0);

  GtkWidget* rodape = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* gerenciar = botaoDoRodape(t("Gerenciar provedores"), "seletor-gerenciar-provedores");
  g_signal_connect(gerenciar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* s = static_cast<Seletor*>(d);
                     AppState& estado = s->s;
                     s->fechar();
                     if (Navegador* n = Navegador::raiz())
                       abrirTela("ajustes-provedores", [&estado] { return SettingsPage(estado, "provedores"); }, *n,
                                 DestinoDoTrilho::ajustes);
                   }),
                   s);
  GtkWidget* adicionar = botaoDoRodape(t("Adicionar provedor"), "seletor-adicionar-provedor");
  g_signal_connect(adicionar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* s = static_cast<Seletor*>(d);
                     AppState& estado = s->s;
                     s->fechar();
                     abrirNovoProvedor(estado);
                   }),
                   s);
  gtk_box_pack_start(GTK_BOX(rodape), gerenciar, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(rodape), adicionar, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(s->raiz), rodape, FALSE, FALSE, 0);

  auto* dono = new std::shared_ptr<Seletor>(self);
  g_object_set_data_full(G_OBJECT(s->raiz), "zerezi-seletor", dono,
                         [](gpointer p) { delete static_cast<std::shared_ptr<Seletor>*>(p); });
  g_signal_connect(s->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* s = static_cast<Seletor*>(d);
                     s->aberto = false;
                     if (s->ouvinte) nucleo(s->s).removerOuvinte(s->ouvinte);
                     s->ouvinte = 0;
                   }),
                   s);
  s->ouvinte = nucleo(estado).adicionarOuvinte([s] { s->desenhar(); });

  // Opening: the conversation's provider shows expanded and refreshes its list quietly.
  std::optional<std::string> provedor;
  if (const ProviderProfile* p = provedoresEMotores(estado).provedorDaConversa(s->conversa())) {
    provedor = p->id();
    s->abertos.insert(*provedor);
  }
  gtk_widget_show_all(s->raiz);
  s->desenhar();
  if (s->conversaId && !s->conversaAlvo)
    base::disparar(carregarConversa(fraco, estado, *s->conversaId), "carregar a conversa do seletor de modelo");
  if (provedor) base::disparar(atualizarQuieto(fraco, estado, *provedor), "atualizar a lista de modelos");
  return s->raiz;
}

} // namespace seletor_modelo

base::Tarefa<void> showModelSheet(AppState& estado, GtkWidget* ancora, AoEscolherNivel aoEscolherNivel,
                                  std::optional<Conversation> conversa, std::optional<std::string> conversaId) {
  auto construtor = [&](std::function<void()> fechar) {
    return seletor_modelo::criar(estado, aoEscolherNivel, conversa, conversaId, std::move(fechar));
  };
  auto abrir = largura::abrirDropdown(ancora, construtor,
                                      {.largura = seletor_modelo::kLargura, .alturaMax = seletor_modelo::kAlturaMaxima});
  co_await std::move(abrir);
}

} // namespace zerezi
