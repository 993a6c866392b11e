// The desk page's tab contents: the item lists, distribution and SLA with
// the company and the attachment catalogue, and the report.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "mensagens/atendente/atendimento_modelos.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/atendimento_page_privado.hpp"
#include "mensagens/telas/midia_do_balao.hpp"
#include "mensagens/telas/relatorio_atendimento.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atendimento_page_detalhe {

namespace {

constexpr std::uint32_t kCorPadraoDaEtiqueta = 0xFF2563EB;

GtkWidget* circulo(std::uint32_t argb) {
  GtkWidget* d = gtk_drawing_area_new();
  gtk_widget_set_size_request(d, 14, 14);
  gtk_widget_set_valign(d, GTK_ALIGN_CENTER);
  g_object_set_data(G_OBJECT(d), "cor", GUINT_TO_POINTER(argb));
  g_signal_connect(d, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     const auto c = static_cast<std::uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(w), "cor")));
                     const double l = gtk_widget_get_allocated_width(w);
                     const double a = gtk_widget_get_allocated_height(w);
                     cairo_arc(cr, l / 2, a / 2, std::min(l, a) / 2, 0, 2 * G_PI);
                     cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                           ((c >> 24) & 0xFF) / 255.0);
                     cairo_fill(cr);
                     return FALSE;
                   }),
                   nullptr);
  return d;
}

GtkWidget* divisor() { return gtk_separator_new(GTK_ORIENTATION_HORIZONTAL); }

GtkWidget* botao(const Dono& p, const char* nome, const std::string& texto, const char* icone = nullptr) {
  GtkWidget* b = gtk_button_new_with_label(p->a(texto).c_str());
  gtk_widget_set_name(b, nome);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  gtk_widget_set_sensitive(b, !p->ocupado);
  return b;
}

} // namespace

void _lista(const Dono& p, GtkWidget* lugar, const std::string& tipo, const std::string& textoNovo, const Json& itens) {
  gtk::esvaziar(lugar);
  std::weak_ptr<Pagina> fraca = p;
  if (p->admin()) {
    GtkWidget* novo = botao(p, ("atendimento-novo-" + tipo).c_str(), textoNovo, "list-add-symbolic");
    gtk::aoClicar(novo, [fraca, tipo] {
      if (auto dono = fraca.lock()) _editar(dono, tipo);
    });
    gtk_box_pack_start(GTK_BOX(lugar), novo, FALSE, FALSE, 0);
  }
  const std::string busca = tipo == "artigos" && p->buscaDeArtigos ? gtk_entry_get_text(GTK_ENTRY(p->buscaDeArtigos)) : "";
  const Json lista = atendimento_modelos::mapas(itens);
  if (lista.empty()) {
    GtkWidget* nada = rotulo(p->a("Nenhum item"));
    gtk_widget_set_name(nada, ("atendimento-vazio-" + tipo).c_str());
    gtk_label_set_xalign(GTK_LABEL(nada), 0.5);
    gtk_widget_set_margin_top(nada, 24);
    gtk_box_pack_start(GTK_BOX(lugar), nada, FALSE, FALSE, 0);
  }
  bool primeira = true;
  for (const auto& item : lista) {
    if (tipo == "artigos" && !atendimento_page::artigoAtende(item, busca)) continue;
    if (!primeira) gtk_box_pack_start(GTK_BOX(lugar), divisor(), FALSE, FALSE, 0);
    primeira = false;
    const std::string id = atendimento_modelos::textoDoId(item.value("id", Json()));
    const std::string prefixo = "atendimento-" + tipo + "-" + id;
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
    if (tipo == "etiquetas")
      gtk_box_pack_start(GTK_BOX(linha), circulo(corDeEtiqueta(textoDe(item, "cor")).value_or(kCorPadraoDaEtiqueta)),
                         FALSE, FALSE, 0);
    const std::string nome = textoDe(item, "nome");
    gtk_box_pack_start(GTK_BOX(linha),
                       conta_extra::tituloEResumo(prefixo, nome, atendimento_page::subtituloDoItem(tipo, item, p->idioma)),
                       TRUE, TRUE, 0);
    GtkWidget* fora = linha;
    if (p->admin()) {
      gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
      fora = gtk_button_new();
      gtk_button_set_relief(GTK_BUTTON(fora), GTK_RELIEF_NONE);
      gtk_container_add(GTK_CONTAINER(fora), linha);
      gtk_widget_set_sensitive(fora, !p->ocupado);
      atk_object_set_name(gtk_widget_get_accessible(fora), nome.c_str());
      gtk::aoClicar(fora, [fraca, tipo, item] {
        if (auto dono = fraca.lock()) _editar(dono, tipo, item);
      });
    }
    gtk_widget_set_name(fora, prefixo.c_str());
    gtk_box_pack_start(GTK_BOX(lugar), fora, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(lugar);
}

namespace {

// A section of the settings tab: its heading and the line that explains it.
GtkWidget* secao(const std::string& titulo, const std::string& explicacao) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(caixa), cabecalhoDeSecao(titulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo(explicacao, "label { opacity: 0.75; }"), FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* _empresa(const Dono& p, const RetratoAtendimento& r) {
  GtkWidget* caixa = secao(p->a("Empresa e canais"),
                           p->a("Escolha a equipe que representa esta empresa para reunir seus canais."));
  const Json& empresa = r.empresa.json();
  if (empresa.is_object() && !empresa.empty()) {
    std::size_t caixas = 0;
    if (auto it = empresa.find("caixas"); it != empresa.end() && it->is_array()) caixas = it->size();
    gtk_box_pack_start(GTK_BOX(caixa),
                       conta_extra::tituloEResumo("atendimento-empresa", textoDe(empresa, "nome"),
                                                  p->a("Canais vinculados") + ": " + std::to_string(caixas)),
                       FALSE, FALSE, 0);
  }
  if (p->admin()) {
    GtkWidget* menu = gtk_menu_button_new();
    gtk_widget_set_name(menu, "atendimento-vincular-empresa");
    gtk_button_set_label(GTK_BUTTON(menu), p->a("Vincular empresa").c_str());
    gtk_widget_set_tooltip_text(menu, p->a("Vincular empresa").c_str());
    gtk_widget_set_halign(menu, GTK_ALIGN_START);
    gtk_widget_set_sensitive(menu, !p->ocupado);
    GtkWidget* pop = gtk_popover_new(menu);
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
    std::weak_ptr<Pagina> fraca = p;
    for (const auto& e : atendimento_modelos::mapas(r.empresas.json())) {
      const std::string id = atendimento_modelos::textoDoId(e.value("id", Json()));
      GtkWidget* item = gtk_model_button_new();
      g_object_set(item, "text", textoDe(e, "nome").c_str(), nullptr);
      gtk_widget_set_name(item, ("atendimento-empresa-" + id).c_str());
      gtk::aoClicar(item, [fraca, id] {
        if (auto dono = fraca.lock())
          _configurar(dono, [id](AtendimentoCliente& c) { return c.vincularEmpresa(id); });
      });
      gtk_box_pack_start(GTK_BOX(coluna), item, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(coluna);
    gtk_container_add(GTK_CONTAINER(pop), coluna);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(menu), pop);
    gtk_box_pack_start(GTK_BOX(caixa), menu, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* _catalogoAnexos(const Dono& p, const RetratoAtendimento& r) {
  GtkWidget* caixa = secao(p->a("Anexos cadastrados"),
                           p->a("Somente arquivos cadastrados aqui podem entrar nas respostas prontas."));
  std::weak_ptr<Pagina> fraca = p;
  for (const auto& a : atendimento_modelos::mapas(r.anexos.json())) {
    const std::string id = atendimento_modelos::textoDoId(a.value("id", Json()));
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(linha, ("atendimento-anexo-" + id).c_str());
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("mail-attachment-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha),
                       conta_extra::tituloEResumo("atendimento-anexo-" + id, textoDe(a, "nome"), textoDe(a, "mime")),
                       TRUE, TRUE, 0);
    if (p->admin()) {
      GtkWidget* retirar = gtk::botaoDeIcone("user-trash-symbolic", ("atendimento-retirar-anexo-" + id).c_str(),
                                             p->a("Retirar do catálogo").c_str());
      gtk_widget_set_sensitive(retirar, !p->ocupado);
      gtk_widget_set_valign(retirar, GTK_ALIGN_CENTER);
      gtk::aoClicar(retirar, [fraca, id] {
        if (auto dono = fraca.lock())
          _configurar(dono, [id](AtendimentoCliente& c) { return c.retirarAnexo(id); });
      });
      gtk_box_pack_end(GTK_BOX(linha), retirar, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  }
  if (p->admin()) {
    GtkWidget* cadastrar = botao(p, "atendimento-cadastrar-anexo", "Cadastrar anexo", "mail-attachment-symbolic");
    gtk::aoClicar(cadastrar, [fraca] {
      if (auto dono = fraca.lock()) _cadastrarAnexo(dono);
    });
    gtk_box_pack_start(GTK_BOX(caixa), cadastrar, FALSE, FALSE, 0);
  }
  return caixa;
}

base::Tarefa<void> cadastrar(Dono p) {
  if (p->ocupado || !p->admin() || !p->segue()) co_return;
  std::string nome;
  std::string bytes;
  try {
    auto escolha = largura::escolherNoSistema(p->raiz, p->a("Cadastrar anexo"), largura::EscolhaNoSistema::arquivo);
    const auto caminho = co_await std::move(escolha);
    if (!caminho || !p->segue()) co_return;
    const std::string limite = p->a("O arquivo deve ter até 5 MB.");
    struct stat st {};
    if (::stat(caminho->c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > AtendimentoCliente::kLimiteDoAnexo) {
      avisar(*p, limite);
      co_return;
    }
    // At most one byte past the limit is read: a file that grew, or a device
    // that never ends, is refused without filling the memory.
    std::FILE* f = std::fopen(caminho->c_str(), "rb");
    if (!f) throw std::runtime_error(g_strerror(errno));
    bytes.resize(AtendimentoCliente::kLimiteDoAnexo + 1);
    const std::size_t lidos = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool falhou = std::ferror(f);
    std::fclose(f);
    if (falhou) throw std::runtime_error("leitura");
    bytes.resize(lidos);
    if (bytes.size() > AtendimentoCliente::kLimiteDoAnexo) {
      avisar(*p, limite);
      co_return;
    }
    gchar* base = g_path_get_basename(caminho->c_str());
    nome = base;
    g_free(base);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    avisarErro(*p, std::current_exception());
    co_return;
  }
  const std::string tipo = mimeDoNome(nome);
  _configurar(p, [nome, tipo, bytes = std::move(bytes)](AtendimentoCliente& c) {
    return c.cadastrarAnexo(nome, tipo, bytes);
  });
}

} // namespace

void _cadastrarAnexo(const Dono& p) {
  if (!p->ocupado && p->admin() && p->segue()) base::disparar(cadastrar(p), "cadastrar um anexo do atendimento");
}

void _distribuicao(const Dono& p) {
  GtkWidget* lugar = p->distribuicao;
  gtk::esvaziar(lugar);
  const RetratoAtendimento* r = p->retrato();
  if (!r) return;
  gtk_box_pack_start(GTK_BOX(lugar), _empresa(p, *r), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugar), divisor(), FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(lugar), _catalogoAnexos(p, *r), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugar), divisor(), FALSE, FALSE, 6);
  const Json& config = r->config.json();
  GtkWidget* fuso = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(fuso, "atendimento-fuso");
  gtk_box_pack_start(GTK_BOX(fuso), rotulo(p->a("Fuso horário")), TRUE, TRUE, 0);
  GtkWidget* valor = rotulo(textoDe(config, "fuso"));
  gtk_widget_set_name(valor, "atendimento-fuso-valor");
  gtk_box_pack_end(GTK_BOX(fuso), valor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugar), fuso, FALSE, FALSE, 0);
  std::size_t i = 0;
  for (const auto& e : atendimento_modelos::mapas(config.is_object() ? config.value("equipes", Json()) : Json())) {
    std::size_t membros = 0;
    if (auto it = e.find("membros"); it != e.end() && it->is_array()) membros = it->size();
    gtk_box_pack_start(GTK_BOX(lugar),
                       conta_extra::tituloEResumo("atendimento-equipe-" + std::to_string(i++), textoDe(e, "nome"),
                                                  p->a("Agentes") + ": " + std::to_string(membros)),
                       FALSE, FALSE, 0);
  }
  if (p->admin()) {
    GtkWidget* editar = botao(p, "atendimento-editar-config", "Distribuição e SLA", "document-edit-symbolic");
    std::weak_ptr<Pagina> fraca = p;
    gtk::aoClicar(editar, [fraca] {
      if (auto dono = fraca.lock()) _editar(dono, "config");
    });
    gtk_box_pack_start(GTK_BOX(lugar), editar, FALSE, FALSE, 8);
  }
  gtk_widget_show_all(lugar);
}

void _relatorio(const Dono& p) {
  const nlohmann::json dados = nlohmann::json::parse(p->relatorio ? p->relatorio->dump() : std::string("{}"));
  if (p->relatorioVista) return mostrarRelatorioAtendimento(p->relatorioVista, dados, p->idioma);
  p->relatorioVista = RelatorioAtendimento(dados, p->idioma);
  gtk_box_pack_start(GTK_BOX(p->relatorioLugar), p->relatorioVista, FALSE, FALSE, 0);
  gtk_widget_show_all(p->relatorioLugar);
}

} // namespace zerezi::atendimento_page_detalhe
