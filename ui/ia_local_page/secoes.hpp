#pragma once
// The tabs of the local-AI page as lists of sections, and the sections more
// than one tab shows. Each is rebuilt from the local AI and the page state at
// every repaint; a tab may return a widget it keeps in the page state, which
// the frame then keeps in place.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class IaLocal;
struct EstadoDaPaginaIaLocal;
struct ModeloParaBaixar;
struct Veredito;

using Secoes = std::vector<GtkWidget*>;

// The overview and the engine tab.
Secoes secoesDaVisao(EstadoDaPaginaIaLocal& p);
Secoes secoesDoMotor(EstadoDaPaginaIaLocal& p);

// The models on this computer, the downloads card and the small pieces they share.
Secoes secoesDosModelos(EstadoDaPaginaIaLocal& p);
bool temDownloads(IaLocal& ia);
GtkWidget* cartaoDeDownloads(EstadoDaPaginaIaLocal& p);
GtkWidget* SeloCabimento(const std::optional<Veredito>& veredito);
GtkWidget* Contador(int n);

// The catalogue tab, the download request every download button goes
// through (licence, free disk), the family colour and the empty block.
Secoes secoesDoCatalogo(EstadoDaPaginaIaLocal& p);
void pedirLicencaEBaixar(EstadoDaPaginaIaLocal& p, const ModeloParaBaixar& modelo);
std::optional<std::uint32_t> corDaFamilia(EstadoDaPaginaIaLocal& p, const std::string& familia);
GtkWidget* Vazio(const std::string& icone, const std::string& titulo, const std::string& texto);
// The hub search card.
GtkWidget* cartaoDaBuscaHf(EstadoDaPaginaIaLocal& p);

// The computer tab.
Secoes secoesDoComputador(EstadoDaPaginaIaLocal& p);

// The settings tab, the CUDA line and the engine's log viewer.
Secoes secoesDosAjustes(EstadoDaPaginaIaLocal& p);
GtkWidget* linhaDaAceleracao(EstadoDaPaginaIaLocal& p);
void abrirLogDoMotor(EstadoDaPaginaIaLocal& p);

// The context selector and the suggestion card.
GtkWidget* seletorDeContexto(EstadoDaPaginaIaLocal& p);
GtkWidget* cartaoDaSugestao(EstadoDaPaginaIaLocal& p);

// What a kept section shows, so that a section holding it is kept with it.
std::string assinaturaDaBuscaHf(EstadoDaPaginaIaLocal& p);
std::string assinaturaDaSugestao(EstadoDaPaginaIaLocal& p);
std::string assinaturaDosDownloads(IaLocal& ia);

// The "Servidor local" tab, shown as it is.
GtkWidget* ServidorLocalPainel(IaLocal& ia);

} // namespace zerezi
