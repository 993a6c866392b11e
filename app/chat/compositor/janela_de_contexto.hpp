#pragma once
// The context-window panel of the usage sheet as texts: the heading value,
// the bar's segments, the component rows, the note and the three lists.
#include <cstdint>
#include <string>
#include <vector>

#include "app/estado/familias/uso_do_contexto.hpp"

namespace zerezi {

class AppState;

// A token count in binary units: "1023", "1k", "1,5k", "1M"; a count that
// rounds up to the next unit is written in it ("1,0M", not "1024,0k"). The
// decimal separator is the interface language's.
std::string tokensCompactos(std::int64_t n);

// What the panel is given.
struct EntradasDaJanela {
  UsoContextoDetalhado uso;
  bool viaApi = false;        // usage is not managed by the account service
  bool autoGerenciado = false; // the service's model manages its own context
  bool resumindoAgora = false;
  bool resumoAutomatico = true;
  std::int64_t limiteAutomatico = 0;
};
EntradasDaJanela entradasDaJanela(AppState& estado, UsoContextoDetalhado uso, const std::string& modelo);

enum class CorDoComponente { mensagens, sistema, resumo, livre };
inline constexpr std::uint32_t kCorMensagens = 0xFF3B82F6;
inline constexpr std::uint32_t kCorSistema = 0xFFF97316;
inline constexpr std::uint32_t kCorResumo = 0xFF22C55E;

struct LinhaDoComponente {
  CorDoComponente cor;
  std::string rotulo; // translated
  std::string valor;
  std::string percentual;
  std::int64_t tokens = 0;
};

struct ListaDoRecurso {
  std::string titulo; // translated
  std::int64_t contagem = 0;
  std::vector<std::string> itens;
  std::string vazio; // translated
};

struct PainelDaJanela {
  std::string cabecalho; // the value at the heading's right
  bool janelaConhecida = false;
  // The bar: segments over `totalDaBarra` (0: the track alone).
  std::int64_t totalDaBarra = 0;
  std::vector<LinhaDoComponente> linhas;
  std::string nota;
  ListaDoRecurso ferramentas;
  ListaDoRecurso arquivos;
  ListaDoRecurso compactacao;
};

// Share of `n` in the tokens in use, "12,5%"; "0,0%" when nothing is used.
std::string percentualDoUso(std::int64_t n, std::int64_t usado);
PainelDaJanela painelDaJanela(const EntradasDaJanela& e);

// The widths of the bar's three segments for an available width, in the
// order messages, system and tools, summary; each within 0..largura.
struct SegmentosDaBarra {
  double mensagens = 0, sistema = 0, resumo = 0;
};
SegmentosDaBarra segmentosDaBarra(std::int64_t total, std::int64_t mensagens, std::int64_t sistema,
                                  std::int64_t resumo, double largura);

} // namespace zerezi
