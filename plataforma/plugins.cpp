#include "plataforma/plugins.hpp"

#include <gtk/gtk.h>

#include "motor/canal.hpp"
#include "motor/vista.hpp"

namespace plataforma {

const std::vector<PluginDaPlataforma>& pluginsDaPlataforma() {
  static const std::vector<PluginDaPlataforma> lista = {
      {"reproducao_de_audio", registrarPendente},
      {"destino_de_arquivos", registrarPendente},
      {"selecao_de_arquivos", registrarSelecaoDeArquivos},
      {"armazenamento_seguro", registrarPendente},
      {"avisos_locais", registrarAvisosLocais},
      {"area_de_transferencia", registrarAreaDeTransferencia},
      {"impressao", registrarPendente},
      {"gravacao_de_audio", registrarPendente},
      {"informacoes_da_tela", registrarInformacoesDaTela},
      {"icone_da_bandeja", registrarIconeDaBandeja},
      {"abertura_de_urls", registrarAberturaDeUrls},
      {"gerenciador_de_janelas", registrarGerenciadorDeJanelas},
  };
  return lista;
}

std::string canalDoPlugin(const std::string& nome) { return "zerezi/plataforma/" + nome; }

void registrarPendente(const motor::Registrador& registrador) {
  auto* canal = new motor::CanalDeMetodo(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  canal->definirTratador([](motor::ChamadaDeMetodo, motor::RespostaPendente r) { r.naoImplementado(); });
  // The channel lives as long as the view.
  std::string chave = "zerezi-plugin-" + registrador.nome();
  g_object_set_data_full(G_OBJECT(registrador.vista()), chave.c_str(), canal,
                         [](gpointer c) { delete static_cast<motor::CanalDeMetodo*>(c); });
}

} // namespace plataforma

void fl_register_plugins(GtkWidget* vista) {
  for (const auto& p : plataforma::pluginsDaPlataforma()) {
    p.registrar(motor::vista::registrador(vista, p.nome));
  }
}
