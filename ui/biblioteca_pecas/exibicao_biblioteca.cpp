#include "ui/biblioteca_pecas/exibicao_biblioteca.hpp"

namespace zerezi::biblioteca_ui {

std::string_view nomeDaAcao(AcaoImagem) { return {}; }
void resolverCor(const CorDaPeca& cor, GtkWidget*, double& r, double& g, double& b, double& a) {
  r = cor.r, g = cor.g, b = cor.b, a = cor.a;
}
EscopoDaBiblioteca _escopoDaBiblioteca(const AppState&) { return {}; }
std::string _tituloDoItem(const ItemDaBiblioteca& item) { return item.nome; }
std::string _quando(std::int64_t) { return {}; }
std::string _bytes(std::int64_t) { return {}; }
RotuloComIcone _rotuloDaOrigem(OrigemImagem) { return {}; }
std::string _rotuloDoTipo(TipoDoArquivo) { return {}; }
CorDaPeca _corDoTipo(TipoDoArquivo) { return {}; }
std::string _iconeDoTipo(TipoDoArquivo, std::string_view) { return {}; }

} // namespace zerezi::biblioteca_ui
