#pragma once
// The rules of the cards drawn under and inside an answer that need no
// screen: the tool groups of an answer, the headers of the tool and edits
// cards, the count of received lines, the stage a task card shows, the
// shortened work-area paths and the memo of a finished message.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/registros/acao_da_ia.hpp"

namespace zerezi {

class ExecucaoDaTarefa;
class Store;

namespace cartoes {

// "1 falha", "3 falhas": the count and the translated singular or plural.
std::string contagem(std::size_t n, const char* um, const char* varios);

// A tool call still running, anchored at an offset of the answer's text.
using ChamadaEmCurso = std::pair<std::int64_t, std::string>;
// The file being written and the lines received so far.
using Escrevendo = std::pair<std::string, std::int64_t>;

// One group of tool calls at one place of the answer's text.
struct BlocoDeAcoesIntercaladas {
  std::int64_t aposTexto = 0;
  std::vector<AcaoDaIa> acoes;
  std::vector<std::string> emCurso; // trimmed labels, in call order
};
// Groups by position (an action without one goes to the end of the text),
// positions clamped to 0..tamanho, sorted ascending; blank running labels
// make no group.
std::vector<BlocoDeAcoesIntercaladas> blocosDeAcoesIntercaladas(const std::vector<AcaoDaIa>& acoes,
                                                                const std::vector<ChamadaEmCurso>& emCurso,
                                                                std::int64_t tamanho);

struct CabecalhoDoCartao {
  std::string titulo;
  std::string detalhe;
  bool detalheDeErro = false;
  // The tool whose icon the header shows; empty for the generic icon.
  std::string ferramentaDoIcone;
  bool iconeEmCurso = false;
};
CabecalhoDoCartao cabecalhoDasFerramentas(const std::vector<AcaoDaIa>& acoes, const std::vector<std::string>& emCurso,
                                          bool aberto);
// Open by default only when finished tool cards are not to be collapsed;
// a setting that cannot be read leaves the card closed.
bool ferramentasAbertasPorPadrao(const Store& store);

// The count an in-progress line animates to.
std::int64_t alvoDaContagem(const std::optional<Escrevendo>& escrevendo);
std::int64_t limitarContagem(std::int64_t alvo);
// How long the count takes from `de` to `para`: 9 ms a line plus 320,
// within 380..1450.
int duracaoDaContagemMs(std::int64_t de, std::int64_t para);

// "+12 -3": the first plus-number, minus-number pair; 0 for what is missing.
std::pair<std::int64_t, std::int64_t> linhasDaDiferenca(std::string_view diferenca);
std::pair<std::int64_t, std::int64_t> totaisDasEdicoes(const std::vector<AcaoDaIa>& edicoes);
std::string tituloDasEdicoes(std::size_t arquivos);

// The file's last path segment has a page or picture extension.
bool ehArquivoVisivel(std::string_view nome);
// A successful edit of a previewable file, named by its detail.
bool podeTestar(const AcaoDaIa& acao, bool ehEdicaoDeArquivo);
// A path inside a task's work area reads as the project's own path; only
// the path is replaced, never the text before it on its line.
std::string caminhoDeAreaParaExibicao(std::string_view texto);

// The state of an edits card that decides what it lists.
struct EstadoDasEdicoes {
  static constexpr std::size_t kVisiveis = 4;
  bool aberto = false;
  bool revisao = false; // the inline review
  bool todos = false;

  std::size_t visiveis(std::size_t total) const;
  bool temBotaoDeMais(std::size_t total) const { return total > kVisiveis; }
  // "Recolher arquivos", or "Mostrar mais 3 arquivos".
  std::string rotuloDeMais(std::size_t total) const;
  void alternarMais();
  // "Revisar" or "Recolher".
  std::string rotuloDeRevisar(bool revisaoProfissional) const;
  // Without the review dialog: the inline review on or off.
  void alternarRevisao();
};

// "concluida" for a run with a valid completion proof, else its stage.
std::string etapaEfetiva(const ExecucaoDaTarefa& execucao);
bool etapaFinal(const ExecucaoDaTarefa& execucao);

// The stage a task card shows: once a final stage was shown it stays.
struct EtapaDoCartao {
  std::string etapaVisual;
  bool conclusaoVista = false;
  static EtapaDoCartao de(const ExecucaoDaTarefa& execucao);
  void receber(const ExecucaoDaTarefa& execucao);
};

// Keeps a finished message's drawing while its signature holds; a
// streaming message is drawn on every build and leaves the memo alone.
class MensagemMemo {
public:
  bool precisaConstruir(const std::string& assinatura, bool transmitindo);

private:
  bool construida_ = false;
  std::string assinatura_;
};

} // namespace cartoes
} // namespace zerezi
