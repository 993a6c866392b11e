// The room page's own panels: the rooms a message can be forwarded to and
// the reasons of a report, each a list the keyboard walks.
#include <gtk/gtk.h>

#include <memory>

#include "base/json_campos.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"

namespace zerezi {

using nlohmann::json;
namespace campo = base::campo;

namespace paineis_da_sala_detalhe {

struct Opcao {
  std::string chave; // the control's name
  std::string icone;
  std::string texto;
  std::string valor;
};

void aoAtivar(GtkListBox*, GtkListBoxRow* linha, gpointer) {
  auto* fn = static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(linha), "zerezi-escolher"));
  if (fn) (*fn)();
}

// A heading and one row per option; a row chosen closes with its value.
GtkWidget* lista(const std::string& nome, const std::string& titulo, const std::vector<Opcao>& opcoes,
                 std::function<void(std::string)> escolher) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, nome.c_str());
  g_object_set(caixa, "margin", 12, nullptr);
  GtkWidget* cabeca = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  PangoAttrList* atributos = pango_attr_list_new();
  pango_attr_list_insert(atributos, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(cabeca), atributos);
  pango_attr_list_unref(atributos);
  gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 4);
  GtkWidget* linhas = gtk_list_box_new();
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(linhas), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(linhas), titulo.c_str());
  for (const auto& o : opcoes) {
    GtkWidget* linha = gtk_list_box_row_new();
    gtk_widget_set_name(linha, o.chave.c_str());
    GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    g_object_set(conteudo, "margin", 8, nullptr);
    if (!o.icone.empty())
      gtk_box_pack_start(GTK_BOX(conteudo), gtk_image_new_from_icon_name(o.icone.c_str(), GTK_ICON_SIZE_MENU), FALSE,
                         FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(o.texto.c_str());
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(conteudo), rotulo, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(linha), conteudo);
    atk_object_set_name(gtk_widget_get_accessible(linha), o.texto.c_str());
    g_object_set_data_full(G_OBJECT(linha), "zerezi-escolher",
                           new std::function<void()>([escolher, v = o.valor] { escolher(v); }),
                           [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    gtk_container_add(GTK_CONTAINER(linhas), linha);
  }
  g_signal_connect(linhas, "row-activated", G_CALLBACK(aoAtivar), nullptr);
  gtk_box_pack_start(GTK_BOX(caixa), linhas, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace paineis_da_sala_detalhe
namespace pds = paineis_da_sala_detalhe;

base::Tarefa<std::optional<std::string>> escolherSalaParaEncaminhar(std::vector<json> salas) {
  std::vector<pds::Opcao> opcoes;
  for (const auto& s : salas) {
    const std::string id = campo::formaDeTexto(s, "id");
    opcoes.push_back({"sala-encaminhar-" + id, "mail-forward-symbolic", campo::formaDeTexto(s, "nome"), id});
  }
  auto escolhido = std::make_shared<std::optional<std::string>>();
  largura::Construtor construtor = [opcoes, escolhido](std::function<void()> fechar) -> GtkWidget* {
    return pds::lista("sala-encaminhar", t("Encaminhar mensagem"), opcoes, [escolhido, fechar](std::string v) {
      *escolhido = std::move(v);
      fechar();
    });
  };
  largura::OpcoesDoPainelMostrado o;
  o.rolarConteudo = true;
  o.nome = "sala-encaminhar-painel";
  auto painel = largura::esperarPainelMostrado(std::move(construtor), std::move(o));
  co_await std::move(painel);
  co_return std::move(*escolhido);
}

base::Tarefa<std::optional<std::string>> escolherMotivoDaDenuncia(std::string titulo, std::vector<std::string> motivos) {
  std::vector<pds::Opcao> opcoes;
  for (std::size_t i = 0; i < motivos.size(); ++i)
    opcoes.push_back({"sala-denunciar-motivo-" + std::to_string(i), {}, motivos[i], motivos[i]});
  largura::ConstrutorDeEscolha<std::string> construtor =
      [opcoes, titulo](std::function<void(std::string)> escolher, std::function<void()>) -> GtkWidget* {
    return pds::lista("sala-denunciar", titulo, opcoes, std::move(escolher));
  };
  largura::OpcoesDoPainel o;
  o.largura = 420;
  o.altura = 320;
  o.nome = "sala-denunciar-painel";
  auto escolha = largura::escolherNoPainel<std::string>(std::move(construtor), std::move(o));
  co_return co_await std::move(escolha);
}

} // namespace zerezi
