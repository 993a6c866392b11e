#include "ui/terminal/tema_do_terminal.hpp"

namespace zerezi {

const TemaDoTerminal& temaDoTerminal(Brilho brilho) {
  static const TemaDoTerminal kEscuro{
      .cursor = 0xAAAEAFAD,
      .selecao = 0xAAAEAFAD,
      .frente = 0xFFCCCCCC,
      .fundo = 0xFF1E1E1E,
      .paleta = {0xFF000000, 0xFFCD3131, 0xFF0DBC79, 0xFFE5E510, 0xFF2472C8, 0xFFBC3FBC, 0xFF11A8CD, 0xFFE5E5E5,
                 0xFF666666, 0xFFF14C4C, 0xFF23D18B, 0xFFF5F543, 0xFF3B8EEA, 0xFFD670D6, 0xFF29B8DB, 0xFFFFFFFF},
      .fundoDaBusca = 0xFFFFFF2B,
      .fundoDaBuscaAtual = 0xFF31FF26,
      .frenteDaBusca = 0xFF000000,
  };
  static const TemaDoTerminal kClaro{
      .cursor = 0xFF1F2937,
      .selecao = 0x332563EB,
      .frente = 0xFF1F2937,
      .fundo = 0xFFFAFAFA,
      .paleta = {0xFF2E3436, 0xFFCC0000, 0xFF16A34A, 0xFFB45309, 0xFF2563EB, 0xFF75507B, 0xFF0E7490, 0xFFD3D7CF,
                 0xFF6B7280, 0xFFEF2929, 0xFF22C55E, 0xFFD97706, 0xFF3B82F6, 0xFFAD7FA8, 0xFF06B6D4, 0xFFEEEEEC},
      .fundoDaBusca = 0xFFFDE047,
      .fundoDaBuscaAtual = 0xFFFACC15,
      .frenteDaBusca = 0xFF1F2937,
  };
  return brilho == Brilho::escuro ? kEscuro : kClaro;
}

} // namespace zerezi
