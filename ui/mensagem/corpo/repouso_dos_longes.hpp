#pragma once
// Parts of a long answer far from the view rest: still allocated, so no
// height moves, but unmapped and unrealized, their windows gone. Every
// frame the toolkit walks each window of the toplevel, and destroying one
// scans a list one entry per window, so a long answer with every part
// realized made each frame cost more the longer it was.
#include <functional>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAdjustment GtkAdjustment;

namespace zerezi {

class RepousoDosLonges {
public:
  // `partes` lists the widgets that may rest, asked at each pass; `raiz`
  // holds them all, inside the scrolled list whose view is followed.
  RepousoDosLonges(GtkWidget* raiz, std::function<void(std::vector<GtkWidget*>&)> partes);
  ~RepousoDosLonges();
  RepousoDosLonges(const RepousoDosLonges&) = delete;
  RepousoDosLonges& operator=(const RepousoDosLonges&) = delete;

  // After the parts or the view moved: a pass once the frame is drawn. The
  // scrolled list is followed from the first call.
  void agendar();
  // Stops the pass waiting and the following (the root goes).
  void parar();

private:
  void passar();
  void vigiarRolagem();
  void soltarAjuste();

  GtkWidget* raiz_;
  std::function<void(std::vector<GtkWidget*>&)> partes_;
  std::vector<GtkWidget*> lista_;
  GtkAdjustment* ajuste_ = nullptr;
  unsigned long aoRolar_ = 0, aoMudarLimites_ = 0;
  unsigned passo_ = 0;
};

// The top of `w` in `ancestral`'s coordinates, which holds for a widget
// resting or inside one (without windows): read from the allocations up to
// the nearest ancestor awake. False when they share no toplevel.
bool topoNaRolagem(GtkWidget* w, GtkWidget* ancestral, int& y);

} // namespace zerezi
