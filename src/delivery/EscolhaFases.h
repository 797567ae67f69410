#pragma once

// The phases a submission file carries, as the generation window's three
// check boxes hold them. Phase 1 always goes; a phase that once went into a
// generated file goes into every later one; phase 3 needs phase 2. The file
// therefore carries phases 1, 1+2 or 1+2+3.
class EscolhaFases
{
public:
    // gerada2, gerada3: whether phases 2 and 3 already went into a file.
    EscolhaFases(bool gerada2, bool gerada3);

    bool Fase1() const { return true; }
    bool Fase2() const { return m_fase2; }
    bool Fase3() const { return m_fase3; }

    // A click that leaves the phase's box ticked or unticked; the rules then
    // correct the boxes.
    void MarcarFase2(bool marcada);
    void MarcarFase3(bool marcada);

    // The highest phase chosen: the phase the file is named after.
    int Fase() const { return m_fase3 ? 3 : m_fase2 ? 2 : 1; }

private:
    bool m_gerada2;
    bool m_gerada3;
    bool m_fase2;
    bool m_fase3;
};
